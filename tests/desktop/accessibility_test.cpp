// The main window through Qt's accessibility interfaces, as a screen reader
// meets it.
#include "tests/app/main_window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>

namespace kesvane::testing {
namespace {

using AccessibilityTest = MainWindowFixture;

QString accessible_name(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face == nullptr ? QStringLiteral("<none>") : face->text(QAccessible::Name);
}

// Each case pairs the name control_named finds a control by with the name a screen reader should
// hear. For inputs that is the label beside them; for buttons it is their caption.
TEST_F(AccessibilityTest, ControlsAreNamedByTheLabelBesideThemAndButtonsByCaption) {
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        {"单号", "请输入单号"},
        {"验证码输入", "验证码输入"},
        {"选择列表框1", "请选择快递公司"},
        {"超级列表框1", "保存的快递单号"},
        {"互联网浏览器1", "查询结果"},
        {"快递查询", "查询"},
        {"刷新验证码", "刷新验证码"},
        {"清空按钮", "清空单号"},
        {"停止按钮", "停止查询"},
    };
    for (const auto& c : cases) {
        auto* control = control_named(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(accessible_name(control).toStdString(), c.name) << c.control;
    }
}

TEST_F(AccessibilityTest, CourierItemsReportTheirCheckedState) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(couriers());
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    // The accessible table must show one row per entry of the courier list.
    ASSERT_EQ(table->rowCount(), couriers()->count());
    // After tick(2), row 2 is expected checked and row 0 not, so both values of the checked state
    // are read while both rows stay checkable.
    tick(2);
    for (int row : {0, 2}) {
        QAccessibleInterface* item = table->cellAt(row, 0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), couriers()->item(row)->text());
        EXPECT_TRUE(item->state().checkable) << row;
        EXPECT_EQ(bool(item->state().checked), row == 2) << row;
    }
}

TEST_F(AccessibilityTest, SavedListPopupIsANamedMenuOpenedWithoutAMouse) {
    QMenu* popup = window->saved_list_popup();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menu->text(QAccessible::Name), QString::fromUtf8("保存列表"));
    // Child names are collected so a failed check prints every entry of the menu.
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        items << menu->child(i)->text(QAccessible::Name);
    }
    EXPECT_TRUE(items.contains(QString::fromUtf8("添加单号"))) << items.join(u',').toStdString();
    EXPECT_TRUE(items.contains(QString::fromUtf8("全部删除"))) << items.join(u',').toStdString();

    // The Menu key (a keyboard context-menu request) opens it.
    auto* list = window->controls().saved_list;
    list->setFocus();
    // The event carries a point near the list's corner together with its global position.
    // wait_until then allows up to 3000 ms for the popup to show.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4),
                          list->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(list, &key);
    EXPECT_TRUE(wait_until([&] { return popup->isVisible(); }, 3000));
    EXPECT_FALSE(menu->state().invisible);
    // Closing the popup keeps it from staying open after the test.
    popup->close();
}

} // namespace
} // namespace kesvane::testing
