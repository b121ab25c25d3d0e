/*
 * Serves saved tracking records to Qt views as a three-column table, turning each cell's stored
 * bytes into a QString only when a view first asks for it and caching the result per row. A vector
 * of RowCache entries stays index-aligned with records_: show_records rebuilds it, reorder and
 * move_row permute it together with the records, and refresh_looks and refresh_look clear only the
 * cached looks. A row's look is computed by the look function on the first request for any look
 * role and kept until it is refreshed. Header titles and pictures are held apart from the rows,
 * each sized to three columns.
 */
#include "saved/saved_rows_model.h"

#include "text/qt_text.h"

namespace kesvane {

namespace {

// Must match the size of RowCache::text and the three fields that field_of picks; the converted
// bitmask uses one bit per column.
constexpr int kColumns = 3;

const std::string& field_of(const TrackingRecord& record, int column) {
    // Column 0 is the number, 1 the company, and anything else the note.
    return column == 0 ? record.number : column == 1 ? record.company : record.note;
}

bool is_ascii(const std::string& bytes) {
    for (const char byte : bytes) {
        // Bytes below 0x80 read the same in Latin-1 as in the store's ASCII-compatible encoding,
        // so such strings can skip the general converter.
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

// These are the roles data() answers for the look column besides DisplayRole; refresh signals name
// them so that views query only the look again.
QList<int> look_roles() {
    return {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole, kStateWordsRole,
            kSignedAtRole};
}

} // namespace

SavedRowsModel::SavedRowsModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles), header_pictures_(kColumns) {
    // A short title list is padded with empty strings, then mid drops any titles past the third,
    // so headerData can index titles_ for sections 0 to 2; {"A"} becomes {"A", "", ""}.
    while (titles_.size() < kColumns) {
        titles_.append(QString());
    }
    titles_ = titles_.mid(0, kColumns);
}

int SavedRowsModel::rowCount(const QModelIndex& parent) const {
    // A table has no children: only the invalid root parent has rows.
    return parent.isValid() ? 0 : count();
}

int SavedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant SavedRowsModel::data(const QModelIndex& index, int role) const {
    // Rows past count() are refused here, before text() and look() index cache_, which they do
    // without checks of their own.
    if (!index.isValid() || index.row() >= count() || index.column() >= kColumns) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    default:
        break;
    }
    // Only the look column carries looks, so other cells never call the look function.
    if (index.column() != kLookColumn) {
        return {};
    }
    // The first look role asked of a row may call the look function; later roles of the same row
    // reuse the cached result.
    const RowLook& shown = look(index.row());
    switch (role) {
    case Qt::DecorationRole:
        // A null picture or an empty string becomes an invalid QVariant, so the view treats the
        // role as unset.
        return shown.picture.isNull() ? QVariant() : QVariant(shown.picture);
    case Qt::ToolTipRole:
        return shown.tooltip.isEmpty() ? QVariant() : QVariant(shown.tooltip);
    case Qt::AccessibleDescriptionRole:
        return shown.description.isEmpty() ? QVariant() : QVariant(shown.description);
    case kStateWordsRole:
        return shown.words;
    case kSignedAtRole:
        return shown.signed_at;
    default:
        return {};
    }
}

QVariant SavedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the titles fall back to the base class's defaults.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (role) {
    case Qt::DisplayRole:
        return titles_[section];
    case Qt::DecorationRole: {
        const QIcon& picture = header_pictures_[static_cast<size_t>(section)];
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags SavedRowsModel::flags(const QModelIndex& index) const {
    // Cells can be selected but not edited.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

TrackingRecord SavedRowsModel::record(int row) const {
    // Returns a copy; a row outside the model gives a default-constructed record.
    return row >= 0 && row < count() ? records_[static_cast<size_t>(row)] : TrackingRecord{};
}

std::string SavedRowsModel::cell(int row, int column) const {
    if (row < 0 || row >= count() || column < 0 || column >= kColumns) {
        return {};
    }
    return field_of(records_[static_cast<size_t>(row)], column);
}

std::vector<QString> SavedRowsModel::column_texts(int column) const {
    std::vector<QString> texts;
    texts.reserve(records_.size());
    // Goes through text(), so this fills the text cache for that column in every row.
    for (int row = 0; row < count(); ++row) {
        texts.push_back(text(row, column));
    }
    return texts;
}

void SavedRowsModel::show_records(std::vector<TrackingRecord> records) {
    // A reset rather than row signals, because every cached text and look is thrown away with the
    // old records.
    beginResetModel();
    records_ = std::move(records);
    cache_.assign(records_.size(), RowCache{});
    endResetModel();
}

void SavedRowsModel::reorder(const std::vector<int>& order) {
    // A permutation of the wrong length is ignored; otherwise each old row is expected to appear
    // exactly once in `order`.
    if (order.size() != records_.size()) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row_of(order.size());
    std::vector<TrackingRecord> records;
    std::vector<RowCache> cache;
    records.reserve(order.size());
    cache.reserve(order.size());
    for (size_t to = 0; to < order.size(); ++to) {
        const auto from = static_cast<size_t>(order[to]);
        // new_row_of inverts the permutation: order {2, 0, 1} puts old row 2 at row 0, so
        // new_row_of becomes {1, 2, 0}.
        new_row_of[from] = static_cast<int>(to);
        records.push_back(std::move(records_[from]));
        // Cached texts and looks move with their records, so a sort converts nothing again.
        cache.push_back(std::move(cache_[from]));
    }
    records_ = std::move(records);
    cache_ = std::move(cache);
    // A selection is kept through persistent indexes.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // Each persistent index keeps its column and moves to its record's new row.
        after.append(this->index(new_row_of[static_cast<size_t>(index.row())], index.column()));
    }
    // The indexes must be changed between layoutAboutToBeChanged and layoutChanged for views to
    // follow them.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SavedRowsModel::move_row(int from, int to) {
    // from == to is dropped here, before beginMoveRows would refuse it as a move onto itself.
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to) {
        return;
    }
    // Qt names the place before which the row lands, counted before the move.
    const int before = to > from ? to + 1 : to;
    // Moving row 1 to place 3 gives before = 4: the row lands ahead of old row 4, at final index
    // 3.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), before);
    // Erasing and then inserting at `to` gives the final index directly: [a,b,c,d,e] with from 1
    // and to 3 becomes [a,c,d,b,e]; the same lambda keeps records_ and cache_ aligned.
    const auto shift = [from, to](auto& rows) {
        auto moved = std::move(rows[static_cast<size_t>(from)]);
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, std::move(moved));
    };
    shift(records_);
    shift(cache_);
    endMoveRows();
}

void SavedRowsModel::set_header_picture(int column, const QIcon& picture) {
    if (column < 0 || column >= static_cast<int>(header_pictures_.size())) {
        return;
    }
    header_pictures_[static_cast<size_t>(column)] = picture;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void SavedRowsModel::set_look(LookFunction look) {
    look_ = std::move(look);
    // A new function makes every cached look stale.
    refresh_looks();
}

void SavedRowsModel::refresh_looks() {
    for (RowCache& row : cache_) {
        // Only the looks are dropped; the converted texts stay valid because the records are
        // unchanged.
        row.look.reset();
    }
    // An empty model has no index to name in the signal.
    if (count() > 0) {
        emit dataChanged(index(0, kLookColumn), index(count() - 1, kLookColumn), look_roles());
    }
}

void SavedRowsModel::refresh_look(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    cache_[static_cast<size_t>(row)].look.reset();
    emit dataChanged(index(row, kLookColumn), index(row, kLookColumn), look_roles());
}

const QString& SavedRowsModel::text(int row, int column) const {
    RowCache& entry = cache_[static_cast<size_t>(row)];
    // The bit, not the QString, records whether the text is filled, since an empty string cannot
    // tell an empty field from one not yet converted.
    if (!(entry.converted & (1u << column))) {
        entry.text[static_cast<size_t>(column)] =
            convert(field_of(records_[static_cast<size_t>(row)], column));
        entry.converted |= 1u << column;
    }
    return entry.text[static_cast<size_t>(column)];
}

const RowLook& SavedRowsModel::look(int row) const {
    RowCache& entry = cache_[static_cast<size_t>(row)];
    if (!entry.look) {
        // Without a look function every row gets an empty look, cached like any other until
        // refreshed.
        entry.look = look_ ? look_(row, records_[static_cast<size_t>(row)]) : RowLook{};
    }
    return *entry.look;
}

QString SavedRowsModel::convert(const std::string& bytes) const {
    if (is_ascii(bytes)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // The same few courier names come again and again.
    const QByteArray key(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const auto found = names_.constFind(key);
    if (found != names_.constEnd()) {
        return *found;
    }
    QString converted = to_qstring(bytes);
    // Only texts of at most 12 bytes are remembered, and the table stops growing at 256 entries,
    // so long notes and many distinct names do not make it grow further.
    if (bytes.size() <= 12 && names_.size() < 256) {
        names_.insert(key, converted);
    }
    return converted;
}

} // namespace kesvane
