/*
 * Keeps the fixed courier table as a function-local static, built on first use, and derives a
 * second static from it that lists indexes by precedence. Name lookups scan the same table and
 * compare each display name after gbk() conversion. Callers get references to the statics and
 * never copies.
 */
#include "couriers/catalogue.h"

#include "text/gbk_codec.h"

#include <algorithm>

namespace kesvane {

const std::array<CourierEntry, kCourierCount>& courier_catalogue() {
    // Each entry's index equals its position. Every precedence from 1 to 24 appears exactly once.
    // Entries on the Page and ChinaPost roads carry an empty company code.
    static const std::array<CourierEntry, kCourierCount> entries{{
        {0, "中通", 1, Road::Api, "zhongtong"},
        {1, "天天", 2, Road::Api, "tiantian"},
        {2, "申通", 3, Road::Page, ""},
        {3, "韵达", 10, Road::Api, "yunda"},
        {4, "汇通", 4, Road::Api, "huitongkuaidi"},
        {5, "圆通", 20, Road::Api, "yuantong"},
        {6, "顺丰", 21, Road::Page, ""},
        {7, "EMS", 22, Road::Page, ""},
        {8, "亚风", 8, Road::Api, "yafengsudi"},
        {9, "飞康达", 9, Road::Api, "feikangda"},
        {10, "速尔", 11, Road::Api, "suer"},
        {11, "德邦", 16, Road::Api, "debangwuliu"},
        {12, "新邦", 17, Road::Api, "xinbangwuliu"},
        {13, "鑫飞鸿", 5, Road::Api, "xinhongyukuaidi"},
        {14, "宅急送", 18, Road::Api, "zhaijisong"},
        {15, "快捷", 23, Road::Api, "kuaijiesudi"},
        {16, "DHL", 14, Road::Api, "dhl"},
        {17, "TNT", 13, Road::Api, "TNT"},
        {18, "中邮物流", 24, Road::Api, "zhongyouwuliu"},
        {19, "中铁", 7, Road::Api, "zhongtiewuliu"},
        {20, "星辰", 15, Road::Api, "xingchengjibian"},
        {21, "FEDEX", 6, Road::Api, "FEDEX"},
        {22, "中国邮政", 12, Road::ChinaPost, ""},
        {23, "广东邮政", 19, Road::Api, "guangdongyouzhengwuliu"},
    }};
    return entries;
}

const std::array<int, kCourierCount>& precedence_order() {
    // Built once, on the first call, by inverting the table's precedence column.
    static const std::array<int, kCourierCount> order = [] {
        std::array<int, kCourierCount> result{};
        for (const CourierEntry& entry : courier_catalogue()) {
            // Slot precedence−1 receives the entry's index. For example, 韵达 has precedence 10 and
            // index 3, so order[9] = 3. Every slot is filled only because the precedences form
            // exactly 1–24.
            result[static_cast<size_t>(entry.precedence - 1)] = entry.index;
        }
        return result;
    }();
    return order;
}

int courier_index_by_name(std::string_view gbk_name) {
    // A linear scan that converts each name with gbk() on every call. The first exact match wins,
    // and an empty name matches none.
    for (const CourierEntry& entry : courier_catalogue()) {
        if (gbk(entry.name) == gbk_name) {
            return entry.index;
        }
    }
    return -1;
}

} // namespace kesvane
