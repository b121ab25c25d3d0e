// The rows of the saved-number list as a table model: number, company and
// note, row r showing record r + 1 of the store. Each row keeps the bytes
// read from the store, so that writing it back gives the same bytes even
// where a stored text is not valid GBK (a field cut inside a two-byte
// character); the texts shown are converted only when a view asks for them.
// What a row shows besides its texts (the parcel's state, as a picture in the
// company cell, whose short names leave room for it, where the number needs
// all of its own) comes from a look function, asked lazily too and kept until
// the looks go stale.
#pragma once

#include "saved/store/record_store.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kesvane {

// What a row shows besides its texts. An empty look leaves the row bare.
struct RowLook {
    QIcon picture;        // Qt::DecorationRole
    QString tooltip;      // Qt::ToolTipRole
    QString description;  // Qt::AccessibleDescriptionRole, read by screen readers
    QString words;        // the state in words, for finding rows
    qint64 signed_at = 0; // seconds since 1970 when signed for; 0 while not
};

// Roles of the look beyond Qt's, asked of the look column.
enum SavedRowRole {
    kStateWordsRole = Qt::UserRole + 1, // QString
    kSignedAtRole,                      // qint64
};

// The column whose cells carry the look.
inline constexpr int kLookColumn = 1;

class SavedRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Three columns, titled by the first three `titles`.
    explicit SavedRowsModel(const QStringList& titles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return static_cast<int>(records_.size()); }
    const std::vector<TrackingRecord>& records() const { return records_; }
    // The stored bytes of a row or a cell; empty outside the rows.
    TrackingRecord record(int row) const;
    std::string cell(int row, int column) const;
    // The texts of one column, as shown.
    std::vector<QString> column_texts(int column) const;

    // Replaces all rows by `records`, row r showing records[r]; views lose
    // their selection.
    void show_records(std::vector<TrackingRecord> records);
    // Puts the rows in the order `order` gives (new row i shows old row
    // order[i]); a selected row stays selected wherever it goes.
    void reorder(const std::vector<int>& order);
    // Moves row `from` to place `to` (both from 0), the rows between moving
    // up or down by one.
    void move_row(int from, int to);

    // The sort picture of a column's header; a null icon removes it.
    void set_header_picture(int column, const QIcon& picture);

    // How a row's first cell looks, asked when a view shows the row. One
    // per model; an empty function leaves every row bare.
    using LookFunction = std::function<RowLook(int row, const TrackingRecord& record)>;
    void set_look(LookFunction look);
    // The looks are out of date: views ask again.
    void refresh_looks();
    void refresh_look(int row);

private:
    struct RowCache {
        std::array<QString, 3> text;
        unsigned converted = 0; // bit c: text[c] holds column c's stored text
        std::optional<RowLook> look;
    };

    const QString& text(int row, int column) const;
    const RowLook& look(int row) const;
    QString convert(const std::string& bytes) const;

    QStringList titles_;
    std::vector<QIcon> header_pictures_;
    std::vector<TrackingRecord> records_;
    mutable std::vector<RowCache> cache_;
    mutable QHash<QByteArray, QString> names_;
    LookFunction look_;
};

} // namespace kesvane
