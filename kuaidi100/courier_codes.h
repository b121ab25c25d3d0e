// kuaidi100's names for the couriers of the check list: the code each row
// goes by on kuaidi100's own site, and the row a code kuaidi100 hands back
// stands for.
#pragma once

#include <string_view>

namespace kesvane {

// kuaidi100's code for catalogue row `row`, in lower case ("shentong",
// "fedex"); empty for a row outside the catalogue.
std::string_view kuaidi100_code(int row);

// The catalogue row a kuaidi100 company code stands for, letter case
// ignored: every row's own code, and the other codes kuaidi100 gives the
// same courier ("debangkuaidi" for 德邦, "youzhengbk" for 中国邮政); -1 when
// the check list has no such courier.
int row_of_kuaidi100_code(std::string_view com_code);

} // namespace kesvane
