// Rows sorted by their keys in a locale's collation order (Qt's collator,
// so this part stays with Qt; the row moves are in row_moves.h).
#pragma once

#include <QLocale>
#include <QString>

#include <vector>

namespace kesvane {

// The indexes of `keys` in sorted order: compared as texts, letter case
// significant, digits as characters; digits and Latin letters (in `locale`'s
// collation) before Chinese characters, and Chinese in pinyin order under
// every locale. Equal keys keep their order. Each key's collation keys are
// computed once.
std::vector<int> collated_order(const std::vector<QString>& keys, bool ascending,
                                const QLocale& locale);

} // namespace kesvane
