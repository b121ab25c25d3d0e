#include "saved/core/row_order.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace kesvane {

namespace {

// A key cut into runs of Chinese characters and runs of everything else.
// Runs of other characters sort before Chinese ones, so that digits and
// Latin letters come before Chinese, as the Chinese Windows locale orders
// them; Chinese runs are compared in pinyin order whatever the user's
// locale, other runs by the user's locale.
struct Run {
    bool chinese;
    QCollatorSortKey key;
};

bool is_chinese(char32_t code) {
    return QChar::script(code) == QChar::Script_Han;
}

std::vector<Run> runs_of(const QString& text, const QCollator& others, const QCollator& chinese) {
    std::vector<Run> runs;
    const QList<uint> codes = text.toUcs4();
    qsizetype start = 0;
    while (start < codes.size()) {
        const bool han = is_chinese(codes[start]);
        qsizetype end = start + 1;
        while (end < codes.size() && is_chinese(codes[end]) == han) {
            ++end;
        }
        const QString piece = QString::fromUcs4(
            reinterpret_cast<const char32_t*>(codes.constData() + start), end - start);
        runs.push_back({han, (han ? chinese : others).sortKey(piece)});
        start = end;
    }
    return runs;
}

int compare_runs(const std::vector<Run>& a, const std::vector<Run>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i].chinese != b[i].chinese) {
            return a[i].chinese ? 1 : -1;
        }
        if (const int order = a[i].key.compare(b[i].key); order != 0) {
            return order;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QCollator text_collator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

} // namespace

std::vector<int> collated_order(const std::vector<QString>& keys, bool ascending,
                                const QLocale& locale) {
    const QCollator others = text_collator(locale);
    const QCollator chinese = text_collator(QLocale(QLocale::Chinese, QLocale::China));

    std::vector<std::vector<Run>> sort_keys;
    sort_keys.reserve(keys.size());
    for (const QString& key : keys) {
        sort_keys.push_back(runs_of(key, others, chinese));
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? compare_runs(sort_keys[a], sort_keys[b]) < 0
                         : compare_runs(sort_keys[b], sort_keys[a]) < 0;
    });
    return order;
}

} // namespace kesvane
