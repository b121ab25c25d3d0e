/*
 * Maps a header picture number to its character rows. 0 gives one picture, and any other value
 * gives the same seven eight-character rows in reverse order.
 */
#include "saved/core/header_picture_table.h"

namespace kesvane {

namespace {

constexpr HeaderPictureRows kUpward{
    "...GW...", "..G..W..", "..G..W..", ".G....W.", ".G....W.", "G......W", "GGGGGGGW",
};

constexpr HeaderPictureRows kDownward{
    "GGGGGGGW", "G......W", ".G....W.", ".G....W.", "..G..W..", "..G..W..", "...GW...",
};

} // namespace

const HeaderPictureRows& header_picture_rows(int picture) {
    return picture == 0 ? kUpward : kDownward;
}

} // namespace kesvane
