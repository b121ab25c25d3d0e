/*
 * Turns a table of ControlSpec entries into Qt widgets on a client widget and records each one
 * under its table name in a FormControls, which windows later query through take. build_form
 * creates each control through make_control, which applies only the settings of its kind.
 * build_form then sets the shared ones: geometry, an optional fixed-pixel font in the song family,
 * focus policy and tab order. Group boxes are collected and lowered once every control exists, so
 * they sit under the controls placed on them. song_font_family and fit_text_to_width are font
 * helpers for the windows.
 */
#include "base/form.h"

#include "base/gbk_limit_validator.h"
#include "base/keep_selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>

namespace kesvane {

namespace {

// A list header whose sections are measured in the header's own font. Qt
// measures them in bold, for highlighted sections, which these lists never
// show; the bold face of a Chinese font is one more large font file opened
// before the window can appear. Bold and regular share their heights, and
// the columns have set widths, so the sizes come out the same.
class ListHeader : public QHeaderView {
    Q_OBJECT

public:
    using QHeaderView::QHeaderView;

protected:
    // Builds the style option the way Qt would but with fontMetrics taken from the header's own
    // font, so the style measures the section without a bold face; the text and icon come from the
    // model's header data for that section.
    QSize sectionSizeFromContents(int logical_index) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logical_index;
        option.text = model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
        option.icon =
            model()->headerData(logical_index, orientation(), Qt::DecorationRole).value<QIcon>();
        option.fontMetrics = fontMetrics();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

// Creates one widget of the entry's kind as a child of client, with the settings of that kind
// only; build_form sets geometry, font and focus afterwards. Returns nullptr only for a value
// outside ControlKind's listed kinds.
QWidget* make_control(const ControlSpec& entry, QWidget* client) {
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(text, client);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Edit: {
        // The selection-keeping variant is used only with kKeepSelection; both are QLineEdit, so
        // the settings below apply to either.
        auto* edit = (entry.options & kKeepSelection) ? new SelectionKeepingEdit(text, client)
                                                      : new QLineEdit(text, client);
        if (entry.options & kCentred) {
            edit->setAlignment(Qt::AlignCenter);
        }
        // A max_chars of 0 or less leaves Qt's default length limit in place.
        if (entry.max_chars > 0) {
            edit->setMaxLength(entry.max_chars);
        }
        // One validator covers both rules, and its parent is the edit, which deletes it. With
        // kUpperCase and a zero max_gbk_bytes, the validator only changes case and sets no byte
        // limit.
        if ((entry.options & kUpperCase) || entry.max_gbk_bytes > 0) {
            edit->setValidator(
                new GbkLimitValidator(entry.options & kUpperCase, entry.max_gbk_bytes, edit));
        }
        return edit;
    }
    case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, client);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);
        return edit;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, client);
    case ControlKind::PictureBox: {
        auto* picture = new QLabel(client);
        picture->setAlignment(Qt::AlignCenter);
        return picture;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(text, client);
        // Not auto-default, so taking the focus never makes the button the default one; only
        // kDefaultButton does.
        button->setAutoDefault(false);
        button->setDefault(entry.options & kDefaultButton);
        return button;
    }
    case ControlKind::CheckList: {
        auto* list = new QListWidget(client);
        for (const char* item : entry.items) {
            auto* row = new QListWidgetItem(QString::fromUtf8(item), list);
            // Rows can be checked and selected but not edited in place, and each one starts
            // unchecked.
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
        // No current row, so no item is marked current until the user picks one.
        list->setCurrentRow(-1);
        return list;
    }
    case ControlKind::ListView: {
        auto* table = new QTableView(client);
        // This header measures its sections in its own font; see ListHeader.
        table->setHorizontalHeader(new ListHeader(Qt::Horizontal, table));
        // Until the window puts the model of its rows under the view, an
        // empty one shows the column titles; it is the view's child, and the
        // window's model takes the titles from it.
        auto* columns = new QStandardItemModel(0, static_cast<int>(entry.items.size()), table);
        for (int column = 0; column < columns->columnCount(); ++column) {
            auto* title =
                new QStandardItem(QString::fromUtf8(entry.items[static_cast<size_t>(column)]));
            title->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            columns->setHorizontalHeaderItem(column, title);
        }
        table->setModel(columns);
        // Widths are set after setModel, because the header has sections only once a model is set.
        // Columns beyond column_widths keep the header's default width.
        for (int column = 0; column < columns->columnCount(); ++column) {
            if (column < static_cast<int>(entry.column_widths.size())) {
                table->setColumnWidth(column, entry.column_widths[column]);
            }
        }
        table->verticalHeader()->hide();
        table->horizontalHeader()->setSectionsClickable(true);
        table->horizontalHeader()->setSectionsMovable(false);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setStretchLastSection(false);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(true);
        table->setWordWrap(false);
        table->setSortingEnabled(false);
        table->setDragEnabled(false);
        table->setFrameShape(QFrame::Box);
        table->setFrameShadow(QFrame::Plain);
        return table;
    }
    case ControlKind::DropDown: {
        auto* combo = new QComboBox(client);
        combo->setEditable(false);
        for (const char* item : entry.items) {
            combo->addItem(QString::fromUtf8(item));
        }
        // The first item starts selected; an empty list shows none, with index -1.
        combo->setCurrentIndex(entry.items.empty() ? -1 : 0);
        return combo;
    }
    // A bare widget whose area another component fills later.
    case ControlKind::Placeholder:
        return new QWidget(client);
    }
    return nullptr;
}

} // namespace

// Looked up once per process; the static's value serves every later call.
QString song_font_family() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        // The first installed family in this order wins, compared without regard to case.
        for (const char* wanted : {"宋体", "SimSun", "NSimSun", "Noto Serif CJK SC",
                                   "Noto Sans CJK SC", "AR PL UMing CN", "WenQuanYi Zen Hei"}) {
            const QString name = QString::fromUtf8(wanted);
            if (installed.contains(name, Qt::CaseInsensitive)) {
                return name;
            }
        }
        // If none is installed, the result is an empty family name.
        return QString();
    }();
    return family;
}

// Shrinks the font one pixel per step while the text is wider than the room, and stops at 6
// pixels. For example, at 14 px a text 120 px wide with 100 px of room drops to 13, then further
// until it fits; a text still too wide at 6 stays at 6.
void fit_text_to_width(QLabel* label) {
    QFont font = label->font();
    int pixels = QFontInfo(font).pixelSize();
    // The room is the contents width less the margin on both sides.
    const int room = label->contentsRect().width() - 2 * label->margin();
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > room) {
        font.setPixelSize(--pixels);
    }
    // setFont is called only when the size changed, so a label that already fits keeps its font
    // untouched.
    if (font != label->font()) {
        label->setFont(font);
    }
}

// A linear search in table order. With duplicate names the first widget made is returned, and an
// unknown name gives nullptr, which take turns into a stop.
QWidget* FormControls::find(std::string_view name) const {
    for (const auto& [made_name, widget] : made_) {
        if (made_name == name) {
            return widget;
        }
    }
    return nullptr;
}

// qFatal ends the program. %.*s prints the name by its length, because a string_view need not end
// in a null.
void FormControls::missing(std::string_view name) {
    qFatal("kesvane: the window has no control \"%.*s\" of the type asked for",
           static_cast<int>(name.size()), name.data());
}

// Controls are created in table order, so a later entry is stacked above an earlier sibling until
// the group boxes are lowered.
FormControls build_form(QWidget* client, std::span<const ControlSpec> controls) {
    FormControls made;
    // Only tab-stop entries join the chain; the first of them has no predecessor to follow.
    QWidget* previous_tab_stop = nullptr;
    std::vector<QWidget*> group_boxes;
    for (const ControlSpec& entry : controls) {
        QWidget* widget = make_control(entry, client);
        // made keeps a view of entry.name, not a copy, so the table's name strings must outlive
        // the returned FormControls.
        widget->setObjectName(QString::fromUtf8(entry.name));
        made.add(entry.name, widget);
        widget->setGeometry(entry.left, entry.top, entry.width, entry.height);
        // A positive font_pixels gives a fixed pixel size in the song family at normal weight; 0
        // keeps the font the widget inherits.
        if (entry.font_pixels > 0) {
            QFont font(song_font_family());
            font.setPixelSize(entry.font_pixels);
            font.setWeight(QFont::Normal);
            widget->setFont(font);
        }
        if (entry.options & kTabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previous_tab_stop != nullptr) {
                QWidget::setTabOrder(previous_tab_stop, widget);
            }
            previous_tab_stop = widget;
        } else if (entry.kind == ControlKind::Button || entry.kind == ControlKind::Label ||
                   entry.kind == ControlKind::GroupBox || entry.kind == ControlKind::PictureBox) {
            // A button outside the tab order takes no focus at all, and what
            // takes no input never does: a click on a label leaves the
            // cursor where the user was typing.
            widget->setFocusPolicy(Qt::NoFocus);
        } else if (entry.kind != ControlKind::Placeholder) {
            // Edit boxes and lists outside the tab order still take the focus on a click.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        if (entry.kind == ControlKind::GroupBox) {
            group_boxes.push_back(widget);
        }
    }
    // Lowered in table order, so when group boxes overlap, the later one ends lowest.
    for (QWidget* box : group_boxes) {
        box->lower();
    }
    return made;
}

} // namespace kesvane

#include "form.moc"
