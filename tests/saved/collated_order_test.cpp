// The saved list's collated sort order.
#include "saved/core/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace kesvane {
namespace {

std::vector<QString> sorted(std::vector<QString> keys, bool ascending, const QLocale& locale) {
    std::vector<QString> result;
    for (const int index : collated_order(keys, ascending, locale)) {
        result.push_back(keys[static_cast<size_t>(index)]);
    }
    return result;
}

std::vector<QString> texts(std::initializer_list<const char*> utf8) {
    std::vector<QString> result;
    for (const char* text : utf8) {
        result.push_back(QString::fromUtf8(text));
    }
    return result;
}

TEST(CollatedOrderTest, DigitsAreCharacters) {
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(sorted(texts({"99", "100", "9"}), true, locale), texts({"100", "9", "99"}));
    EXPECT_EQ(sorted(texts({"99", "100", "9"}), false, locale), texts({"99", "9", "100"}));
}

TEST(CollatedOrderTest, ChineseSortsByPinyinUnderAChineseLocale) {
    // Neither code-point nor GBK byte order: 中 < 圆 < 申 by code point and
    // 亚 < 鑫 by GBK bytes.
    const auto keys = texts({"中通", "亚风", "圆通", "申通", "鑫飞鸿"});
    EXPECT_EQ(sorted(keys, true, QLocale(QLocale::Chinese, QLocale::China)),
              texts({"申通", "鑫飞鸿", "亚风", "圆通", "中通"}));
}

TEST(CollatedOrderTest, DigitsThenLatinThenChineseInPinyinUnderEveryLocale) {
    // ICU's own Chinese collation puts Chinese before Latin letters, and the
    // root collation orders Chinese by radical and stroke: neither is what
    // users of the Chinese Windows locale expect.
    const auto keys =
        texts({"中通", "EMS", "申通", "100", "abc", "亚风", "DHL", "9", "圆通", "鑫飞鸿", "中A"});
    const auto expected =
        texts({"100", "9", "abc", "DHL", "EMS", "申通", "鑫飞鸿", "亚风", "圆通", "中A", "中通"});
    const QLocale locales[] = {QLocale(QLocale::Chinese, QLocale::China),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& locale : locales) {
        EXPECT_EQ(sorted(keys, true, locale), expected) << locale.name().toStdString();
        auto descending = expected;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(sorted(keys, false, locale), descending) << locale.name().toStdString();
    }
}

TEST(CollatedOrderTest, LetterCaseCountsAndEqualKeysKeepTheirOrder) {
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const auto order = collated_order(texts({"b", "B", "a", "b"}), true, locale);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1})); // lower case first in ICU's order
}

} // namespace
} // namespace kesvane
