// Which saved rows can be followed: those whose courier kuaidi100's signed
// query API knows, and the key each one is kept under.
#pragma once

#include "saved/follow/follow_book.h"
#include "saved/store/record_store.h"

#include <optional>
#include <string_view>

namespace kesvane {

// The kuaidi100 code of a courier by its display name as the store keeps it
// (GBK): the catalogue's code for the couriers of the API road, and
// "shunfeng" for 顺丰, which the signed API answers for (with the phone
// tail); empty for the others (申通, EMS, 中国邮政, unknown names).
std::string_view follow_company_code(std::string_view gbk_company);

// The key of a saved row; nullopt when its courier has no code or its
// number is empty.
std::optional<FollowKey> follow_key(const TrackingRecord& row);

} // namespace kesvane
