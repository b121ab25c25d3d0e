// How a followed row looks in the saved list: a small picture of its state
// before the courier's name, the state in words for screen readers, and a tooltip
// with the latest event, when it was checked and why the next refresh skips
// it.
#pragma once

#include "saved/follow/ask_limits.h"
#include "saved/follow/follow_book.h"
#include "saved/saved_rows_model.h"

#include <QIcon>
#include <QString>

namespace kesvane {

// One picture per stage, made once.
QIcon stage_picture(ParcelStage stage);

// The tooltip's text; `skip` is the reason a refresh at this moment would
// pass the row by (none: it would ask). `entry` null: never asked.
QString follow_tooltip(const FollowEntry* entry, SkipReason skip);

// Picture, description, tooltip and state words of a row, and when it was
// signed for; a row that is not followed (null `entry` and not_followed) is
// left bare.
RowLook follow_row_look(const FollowEntry* entry, SkipReason skip);

} // namespace kesvane
