// The main window's layout, menus and small handlers, on a recording pane.
#include "tests/app/main_window_fixture.h"

#include "app/main_window_layout.h"
#include "base/outer_size.h"
#include "config/config.h"
#include "couriers/addresses.h"
#include "couriers/catalogue.h"
#include "couriers/report_page.h"
#include "saved/header_pictures.h"
#include "saved/saved_numbers.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <set>

namespace kesvane::testing {
namespace {

using MainWindowTest = MainWindowFixture;

// Drives the main window through the fixture: each TEST_F gets a fresh window on a recording pane
// in its own temporary run folder, feeds it input through QTest, direct widget calls and menu
// triggers, and then reads back what the pane recorded (navigations, commands, stops, browser
// creations) and what the message recorder caught. Several tests also check the static tables
// behind the window: the courier catalogue, the precedence order, the page addresses and the
// layout rule. The plain TESTs build their own window, run folder and recorder so that the font or
// the store file can be set before start-up. utf8 lets UTF-8 literals be compared with widget
// text.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Constructing the window already asked for the welcome page and created the store, so both can be
// checked before any input.
TEST_F(MainWindowTest, StartsWithCaptionCouriersAndWelcomePage) {
    EXPECT_EQ(window->windowTitle(), utf8("Kesvane v1.2 测试版 by Dorvanu"));

    const QStringList expected = {"中通",     "天天",   "申通",   "韵达",   "汇通",     "圆通",
                                  "顺丰",     "EMS",    "亚风",   "飞康达", "速尔",     "德邦",
                                  "新邦",     "鑫飞鸿", "宅急送", "快捷",   "DHL",      "TNT",
                                  "中邮物流", "中铁",   "星辰",   "FEDEX",  "中国邮政", "广东邮政"};
    // An ASSERT, so the loop below never indexes past the end of `expected`.
    ASSERT_EQ(couriers()->count(), expected.size());
    for (int i = 0; i < couriers()->count(); ++i) {
        EXPECT_EQ(couriers()->item(i)->text(), expected[i]) << i;
        EXPECT_EQ(couriers()->item(i)->checkState(), Qt::Unchecked);
    }
    // No courier is current at start. Later tests rely on this, because a current row without a
    // tick does not count as a choice.
    EXPECT_EQ(couriers()->currentRow(), -1);
    EXPECT_TRUE(query_button()->isDefault());

    // Exactly one navigation: the welcome page, built from the publisher site held in config.
    ASSERT_EQ(pane->navigations.size(), 1u);
    EXPECT_EQ(pane->navigations[0], config().publisher_site_url + "/soft/welcome.html");
    // The store was created from the template at start-up.
    EXPECT_EQ(std::filesystem::file_size(run_dir->store_file()), 332u);
}

// The browser is created after the first paint and only once; hiding and showing again must not
// create a second one.
TEST_F(MainWindowTest, BrowserComesOnceAfterTheFirstFrame) {
    // Shown, but its first frame not yet painted: the window is complete and
    // the welcome page already asked for, the browser not yet there.
    EXPECT_EQ(pane->browser_creations, 0);
    EXPECT_EQ(pane->navigations.size(), 1u);
    // Up to 3 s for the first frame to be painted and the deferred creation to run.
    ASSERT_TRUE(wait_until([&] { return pane->browser_creations > 0; }, 3000));
    window->hide();
    window->show();
    // A predicate that never holds turns wait_until into a 200 ms wait that keeps processing
    // events, so a second creation would have time to show up.
    wait_until([] { return false; }, 200);
    EXPECT_EQ(pane->browser_creations, 1);
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    struct Place {
        const char* name;
        QRect rect;
    };
    // Rects are x, y, width and height in the parent's coordinates. Controls are looked up by
    // their names in the window's control table.
    const Place places[] = {
        {"单号", {9, 24, 135, 24}},          {"验证码输入", {79, 72, 59, 30}},
        {"快递查询", {180, 166, 100, 57}},   {"选择列表框1", {180, 24, 100, 136}},
        {"超级列表框1", {9, 247, 271, 265}},
    };
    for (const Place& place : places) {
        auto* widget = control_named(place.name);
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    // The limit of 4 is also why "wxyz9" comes out as "WXYZ" in the test below.
    EXPECT_EQ(captcha_box()->maxLength(), 4);
    auto* list = window->controls().saved_list;
    EXPECT_EQ(list->model()->columnCount(), 3);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), utf8("快递单号"));
    EXPECT_EQ(list->columnWidth(0), 90);
    EXPECT_EQ(list->columnWidth(1), 60);
    EXPECT_EQ(list->columnWidth(2), 100);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
}

// keyClicks sends real key events, so the upper-casing is checked on typing, not only on setText.
TEST_F(MainWindowTest, NumberAndCaptchaBoxesTakeCapitals) {
    number_box()->setFocus();
    QTest::keyClicks(number_box(), "zt12ab");
    EXPECT_EQ(number_box()->text(), utf8("ZT12AB"));
    // Pasted text goes through the same rule.
    number_box()->clear();
    // insert() adds text without any key events, the way a paste does, so the upper-casing must
    // not depend on key handling.
    number_box()->insert(QStringLiteral("abc"));
    EXPECT_EQ(number_box()->text(), utf8("ABC"));

    captcha_box()->setFocus();
    QTest::keyClicks(captcha_box(), "wxyz9");
    // The fifth key is refused by the length limit of 4.
    EXPECT_EQ(captcha_box()->text(), utf8("WXYZ"));
}

TEST_F(MainWindowTest, ClickingACheckBoxTicksAndHighlightsTheCourier) {
    QListWidget* list = couriers();
    // The check indicator's rect is asked of the list's own style, so the click lands on the box
    // and not on the text under whatever style the platform uses.
    const QRect item = list->visualItemRect(list->item(2));
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = item;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    // Viewport coordinates, the same ones visualItemRect returns.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(list->currentRow(), 2);
}

// Reads the catalogue as data. Precedence is a 1-based position, so an entry with precedence p
// must sit at precedence_order()[p - 1].
TEST_F(MainWindowTest, PrecedenceOrderAndCodes) {
    // The catalogue read as it is: rows in index order, each precedence
    // position taken once, the order the query uses made from those
    // positions, and one distinct company code on each API row only.
    std::set<int> positions;
    std::set<std::string_view> codes;
    for (int i = 0; i < kCourierCount; ++i) {
        const CourierEntry& entry = courier_catalogue()[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.index, i);
        ASSERT_GE(entry.precedence, 1);
        ASSERT_LE(entry.precedence, kCourierCount);
        // set::insert reports false in .second when the value is already present, which is how a
        // repeated position is caught.
        EXPECT_TRUE(positions.insert(entry.precedence).second) << "precedence taken twice";
        EXPECT_EQ(precedence_order()[static_cast<size_t>(entry.precedence - 1)], i);
        EXPECT_EQ(couriers()->item(i)->text(),
                  QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        if (entry.road == Road::Api) {
            EXPECT_FALSE(entry.company_code.empty());
            // Codes are compared as exact strings, so codes that differ only in letter case would
            // count as distinct.
            EXPECT_TRUE(codes.insert(entry.company_code).second) << "code used twice";
        } else {
            EXPECT_TRUE(entry.company_code.empty());
        }
    }
    EXPECT_EQ(courier_catalogue()[kStoIndex].road, Road::Page);
    EXPECT_EQ(courier_catalogue()[kSfIndex].road, Road::Page);
    EXPECT_EQ(courier_catalogue()[kEmsIndex].road, Road::Page);
    EXPECT_EQ(courier_catalogue()[kChinaPostIndex].road, Road::ChinaPost);

    // The documented order and letter case.
    const std::array<int, 24> expected{0,  1,  2,  4,  13, 21, 19, 8, 9, 3, 10, 22,
                                       17, 16, 20, 11, 12, 14, 23, 5, 6, 7, 15, 18};
    EXPECT_EQ(precedence_order(), expected);
    EXPECT_EQ(courier_catalogue()[21].company_code, "FEDEX");
    EXPECT_EQ(courier_catalogue()[17].company_code, "TNT");
    // Letter case differs between codes ("FEDEX", "TNT" but "dhl") and is checked exactly.
    EXPECT_EQ(courier_catalogue()[16].company_code, "dhl");
    EXPECT_EQ(courier_catalogue()[22].road, Road::ChinaPost);
    int api_roads = 0;
    for (const CourierEntry& entry : courier_catalogue()) {
        api_roads += entry.road == Road::Api ? 1 : 0;
    }
    // Twenty of the 24 rows are API rows, so the other four are not on the API road.
    EXPECT_EQ(api_roads, 20);
}

TEST_F(MainWindowTest, PageRoadAddressesCarryTheNumberUnchanged) {
    const Config& c = config();
    // The builders paste the number in as it is: '&' and '#' are left untouched even though they
    // carry meaning in a URL.
    EXPECT_EQ(sto_result_address(config(), "36&7#9"), c.sto_query_url + "/result.aspx?wen=36&7#9");
    EXPECT_EQ(sf_result_address(config(), "SF 1"),
              c.kuaidi100_wap_url +
                  "/wap_result.jsp?rand=36739&id=shunfeng&fromWeb=null&sessionid="
                  "D4A7E09B35F2C6185A0E7B3D9F24C6A1&postid=SF 1&sub=%E6%9F%A5%E8%AF%A2");
    EXPECT_EQ(ems_page_address(config()), c.kuaidi100_site_url + "/all/ems.shtml");

    std::string site;
    for (char ch : c.taobao_wap_url) {
        site += ch == ':'   ? std::string("%3A")
                : ch == '/' ? std::string("%2F")
                            : std::string(1, ch);
    }
    EXPECT_EQ(taobao_bought_items_address(config()),
              c.taobao_wap_url + "/login/login.htm?redirect_url=" + site +
                  "%2Ftrade%2Fbought_item_lists.htm%3Fsprefer%3D" + c.taobao_referrer_tag +
                  "%26sid%3D3c8e1f5a9d0b6e47%26status_id%3D5");

    // The menu entry navigates the pane to exactly the address the builder returns.
    menu_item(*window, "查淘宝")->trigger();
    EXPECT_EQ(pane->navigations.back(), taobao_bought_items_address(config()));
}

TEST_F(MainWindowTest, QueryTakesTheFirstTickInPrecedenceOrder) {
    struct Case {
        std::vector<int> ticks;
        int current;
        std::string expected_navigation; // empty: no page road
    };
    const Config& c = config();
    // Each case names the ticks and the current row. The choice follows precedence and not the
    // current row: in {5, 2}, courier 2 sits in slot 2 and 5 in slot 18, so the query goes to STO
    // although 5 is current. In {7, 15}, 7 (slot 20) beats 15 (slot 21), which gives the EMS page.
    const Case cases[] = {
        {{2}, 2, c.sto_query_url + "/result.aspx?wen=123"},
        {{6}, 6, sf_result_address(config(), "123")},
        {{7, 15}, 15, c.kuaidi100_site_url + "/all/ems.shtml"},
        {{6, 0}, 6, ""}, // 中通 comes first: the API road, 顺丰 ignored
        {{5, 2}, 5, c.sto_query_url + "/result.aspx?wen=123"},
    };
    for (const Case& test : cases) {
        // All ticks are cleared first so that each case starts from the same state.
        for (int i = 0; i < couriers()->count(); ++i) {
            couriers()->item(i)->setCheckState(Qt::Unchecked);
        }
        for (int index : test.ticks) {
            tick(index, false);
        }
        couriers()->setCurrentRow(test.current);
        number_box()->setText(QStringLiteral("123"));
        pane->navigations.clear();
        QTest::mouseClick(query_button(), Qt::LeftButton);
        // An empty expectation means the API road, which records no navigation on this pane.
        if (test.expected_navigation.empty()) {
            EXPECT_TRUE(pane->navigations.empty());
        } else {
            ASSERT_EQ(pane->navigations.size(), 1u);
            EXPECT_EQ(pane->navigations[0], test.expected_navigation);
        }
        // Each query disables Query, even on the API road, and finish_load hands it back, just as
        // the end of a page load would.
        EXPECT_FALSE(query_button()->isEnabled()) << "the page's load gives Query back";
        pane->finish_load();
        EXPECT_TRUE(query_button()->isEnabled());
    }
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(MainWindowTest, QueryTrimsBlanksAndIdeographicSpaces) {
    struct Case {
        QString typed;
        QString shown;
        std::string sent; // what cannot stand in an address goes as %XX
    };
    // Only blanks and U+3000 ideographic spaces are trimmed, at both ends. In "\t7 " only the
    // trailing blank goes, so the tab stays in the box and is sent as %09. Blanks inside the
    // number are kept and sent as %20.
    const Case cases[] = {
        {utf8("  ST 99  "), utf8("ST 99"), "ST%2099"},
        {utf8("\u3000\u300012\u3000 "), utf8("12"), "12"},
        {utf8("\t7 "), utf8("\t7"), "%097"},
        {utf8("   "), utf8(""), ""}, // passes the emptiness test, goes on as the empty number
    };
    // Ticked once; no case unticks it, so the same courier is used for every case.
    tick(2);
    for (const Case& test : cases) {
        number_box()->setText(test.typed);
        pane->navigations.clear();
        QTest::mouseClick(query_button(), Qt::LeftButton);
        EXPECT_EQ(number_box()->text(), test.shown);
        ASSERT_EQ(pane->navigations.size(), 1u);
        EXPECT_EQ(pane->navigations[0], config().sto_query_url + "/result.aspx?wen=" + test.sent);
        // Hands Query back, otherwise the next click would find it disabled.
        pane->finish_load();
    }
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(MainWindowTest, QueryExplainsWhatIsMissing) {
    // An empty number gives one notice. Query stays enabled because no load was started.
    QTest::mouseClick(query_button(), Qt::LeftButton);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "请输入快递单号！");
    EXPECT_EQ(messages->messages[0].title, "提示");
    // The two notices use different flag values; each is checked exactly.
    EXPECT_EQ(messages->messages[0].flags, 48);
    EXPECT_TRUE(query_button()->isEnabled());

    number_box()->setText(QStringLiteral(" 55 "));
    QTest::mouseClick(query_button(), Qt::LeftButton);
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].text, "请选择欲查询的快递公司！");
    EXPECT_EQ(messages->messages[1].title, "提示");
    EXPECT_EQ(messages->messages[1].flags, 0);
    // The number is trimmed before the courier check, so the box shows "55" even though the query
    // stops at that check.
    EXPECT_EQ(number_box()->text(), utf8("55")) << "trimmed before the courier check";
    EXPECT_TRUE(query_button()->isEnabled());

    // A highlighted courier without a tick: the same notice, Query back at once.
    couriers()->setCurrentRow(3);
    QTest::mouseClick(query_button(), Qt::LeftButton);
    ASSERT_EQ(messages->messages.size(), 3u);
    EXPECT_EQ(messages->messages[2].text, "请选择欲查询的快递公司！");
    EXPECT_TRUE(query_button()->isEnabled());
    // Nothing was navigated beyond the welcome page.
    EXPECT_EQ(pane->navigations.size(), 1u) << "only the welcome page";
}

TEST_F(MainWindowTest, TabbingIntoTheCourierListChoosesNoCourier) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const int saved_before = window->controls().saved_list->model()->rowCount();
    number_box()->setText(QStringLiteral("55"));
    // Tab focus on the list must not make any row current.
    couriers()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), couriers());
    EXPECT_EQ(couriers()->currentRow(), -1);

    QTest::mouseClick(query_button(), Qt::LeftButton);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "请选择欲查询的快递公司！");
    // A failed query adds nothing to the saved list.
    EXPECT_EQ(window->controls().saved_list->model()->rowCount(), saved_before)
        << "nothing saved with a courier the user never chose";

    // The arrow keys highlight a row, and that one is the choice.
    couriers()->setFocus(Qt::TabFocusReason);
    // Down from no current row makes row 0 current and selected, and that row is then the choice.
    QTest::keyClick(couriers(), Qt::Key_Down);
    EXPECT_EQ(couriers()->currentRow(), 0);
    EXPECT_TRUE(couriers()->item(0)->isSelected());
}

TEST_F(MainWindowTest, MenuQueryRunsWhileTheButtonIsDisabled) {
    tick(2);
    number_box()->setText(QStringLiteral("1"));
    // After this first query Query stays disabled, because finish_load is never called.
    QTest::mouseClick(query_button(), Qt::LeftButton);
    ASSERT_FALSE(query_button()->isEnabled());
    refresh_button()->setDefault(true);
    query_button()->setDefault(false);
    // The menu query runs even though the button is disabled. It also makes Query the default
    // again, undoing the swap above.
    menu_item(*window, "查询(&C)")->trigger();
    EXPECT_TRUE(query_button()->isDefault());
    // Three navigations: the welcome page, the button's query and the menu's query.
    EXPECT_EQ(pane->navigations.size(), 3u);
}

TEST_F(MainWindowTest, LayoutRuleFollowsTheOuterSize) {
    // The pane is the outer size minus 320 x 110 and the group minus 305 x 85. For 861 x 591 that
    // gives 541 x 481 and 556 x 506.
    const PaneLayout designed = layout_for_window_size(861, 591);
    EXPECT_EQ(designed.pane_width, 541);
    EXPECT_EQ(designed.pane_height, 481);
    EXPECT_EQ(designed.group_width, 556);
    EXPECT_EQ(designed.group_height, 506);
    const PaneLayout large = layout_for_window_size(1280, 1000);
    EXPECT_EQ(large.pane_width, 960);
    EXPECT_EQ(large.pane_height, 890);
    EXPECT_EQ(large.group_width, 975);
    EXPECT_EQ(large.group_height, 915);
    const PaneLayout tiny = layout_for_window_size(300, 100);
    // The rule does not clamp: 300 - 320 = -20 and 100 - 110 = -10.
    EXPECT_EQ(tiny.pane_width, -20);
    EXPECT_EQ(tiny.pane_height, -10);

    auto* browser = window->controls().pane_place;
    auto* group = window->controls().result_frame;
    // outer_size includes the frame, so the window is compared with its designed outer size and
    // not its client size.
    ASSERT_TRUE(wait_until([&] { return outer_size(window) == QSize(861, 591); }, 3000));
    const QSize outer = outer_size(window);
    EXPECT_EQ(browser->size(), QSize(outer.width() - 320, outer.height() - 110));
    EXPECT_EQ(group->size(), QSize(outer.width() - 305, outer.height() - 85));

    window->showMaximized();
    // The test screen is 800 x 800: the window becomes narrower and taller.
    ASSERT_TRUE(wait_until(
        [&] { return outer_size(window) == window->screen()->availableGeometry().size(); }, 3000));
    const QSize maximized = outer_size(window);
    EXPECT_EQ(browser->size(), QSize(maximized.width() - 320, maximized.height() - 110));
    EXPECT_EQ(group->size(), QSize(maximized.width() - 305, maximized.height() - 85));
    // Only sizes follow the window. The browser's position and the saved list's geometry stay as
    // designed.
    EXPECT_EQ(browser->pos(), QPoint(296, 24));
    EXPECT_EQ(static_cast<QWidget*>(window->controls().saved_list)->geometry(),
              QRect(9, 247, 271, 265));

    // Restoring shrinks them again.
    window->showNormal();
    // After restoring, sizes come back to the designed 541 x 481 and 556 x 506.
    ASSERT_TRUE(wait_until([&] { return outer_size(window) == QSize(861, 591); }, 3000));
    EXPECT_EQ(browser->size(), QSize(541, 481));
    EXPECT_EQ(group->size(), QSize(556, 506));
}

// Window managers offer Maximize only to windows they may resize, so the
// window must not pin its size with equal limits; a size nobody maximised
// it to (a border drag) is put back instead.
TEST_F(MainWindowTest, OffersMaximizeYetKeepsItsSizeOutsideIt) {
    // Unequal limits keep the window resizable, which window managers need before they offer
    // Maximize.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The outer size is the designed one, whatever frame the platform reports.
    ASSERT_TRUE(wait_until([&] { return outer_size(window) == QSize(861, 591); }, 3000));
    // A resize that is not a maximise is treated like a border drag and undone.
    window->resize(1000, 700);
    ASSERT_TRUE(wait_until([&] { return outer_size(window) == QSize(861, 591); }, 3000));
    EXPECT_EQ(window->controls().pane_place->size(), QSize(541, 481));
}

TEST_F(MainWindowTest, OnlyControlsThatTakeInputTakeTheFocus) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Walks the window's control table and looks only at labels, group boxes and picture boxes.
    for (const ControlSpec& entry : main_window_controls()) {
        const bool passive = entry.kind == ControlKind::Label ||
                             entry.kind == ControlKind::GroupBox ||
                             entry.kind == ControlKind::PictureBox;
        if (!passive) {
            continue;
        }
        SCOPED_TRACE(entry.name);
        auto* control = control_named(entry.name);
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
        number_box()->setFocus();
        // A click just inside the control must leave the focus where it was, in the number box.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(QApplication::focusWidget(), number_box());
    }
}

TEST_F(MainWindowTest, NumberBoxKeepsItsSelectionTheCaptchaBoxDoesNot) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    number_box()->setText(QStringLiteral("AB12345"));
    number_box()->setFocus();
    // A negative length selects backwards: positions 2 to 4, "123", with the cursor left at 2.
    number_box()->setSelection(5, -3); // backwards: the cursor stands at 2
    captcha_box()->setFocus();
    // After focus moves away, the number box still shows the same selection and cursor.
    EXPECT_EQ(number_box()->selectedText(), QStringLiteral("123"));
    EXPECT_EQ(number_box()->cursorPosition(), 2);

    captcha_box()->setText(QStringLiteral("AB12"));
    captcha_box()->selectAll();
    number_box()->setFocus();
    // The captcha box drops its selection when it loses the focus.
    EXPECT_FALSE(captcha_box()->hasSelectedText());
}

// The credit fits its part even under a large desktop font.
// The saved list's header measures its sections in its own font where Qt
// uses bold; the header must come out as tall as Qt's own, with and without
// the sort picture.
TEST_F(MainWindowTest, SavedListHeaderIsAsTallAsQtsOwn) {
    auto* list = window->controls().saved_list;
    // A plain table with the same font and titles gives Qt's own header height to compare against.
    QTableWidget plain(0, list->model()->columnCount());
    plain.setFont(list->font());
    QStringList titles;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        titles << list->model()->headerData(column, Qt::Horizontal).toString();
    }
    plain.setHorizontalHeaderLabels(titles);
    EXPECT_EQ(list->horizontalHeader()->sizeHint().height(),
              plain.horizontalHeader()->sizeHint().height());

    // Column 0 gets the same sort picture in both tables, so the height is compared with the icon
    // in place too.
    window->saved_numbers().rows().set_header_picture(0, header_picture(0));
    plain.horizontalHeaderItem(0)->setIcon(header_picture(0));
    EXPECT_EQ(list->horizontalHeader()->sizeHint().height(),
              plain.horizontalHeader()->sizeHint().height());
}

TEST(StatusCreditTest, FitsItsPartInFull) {
    const QFont desktop = QApplication::font();
    // The application font is set before each window is built, so the window lays out under that
    // size. Each pass gets its own run folder and recorder.
    for (const int pixels : {12, 16, 20}) {
        SCOPED_TRACE(pixels);
        QFont font = desktop;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        TempRunDir run_dir;
        MessageRecorder messages;
        MainWindow window(std::make_unique<RecordingPane>());
        auto* credit = window.findChild<QLabel*>(QStringLiteral("status_part_0"));
        ASSERT_NE(credit, nullptr);
        EXPECT_EQ(credit->text(), utf8("Kesvane 快递查询"));
        // The credit's part stays 100 px wide at every font size, and its text must still fit
        // inside the label's contents rect.
        EXPECT_EQ(credit->width(), 100);
        EXPECT_LE(credit->fontMetrics().horizontalAdvance(credit->text()),
                  credit->contentsRect().width());
    }
    // Puts the desktop font back so that later tests are not affected.
    QApplication::setFont(desktop);
}

TEST_F(MainWindowTest, MenuBarShowsThreeEntriesAndKeepsThePopupHidden) {
    QStringList bar;
    for (QAction* action : window->menuBar()->actions()) {
        bar << action->text();
    }
    EXPECT_EQ(bar, QStringList({utf8("文件(&F)"), utf8("打印(&P)"), utf8("帮助(&H)")}));

    QStringList popup;
    for (QAction* action : window->saved_list_popup()->actions()) {
        popup << action->text();
        // Popup entries carry no shortcuts; the "\tDel" in a title is shown text only.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(popup, QStringList({utf8("添加单号"), utf8("编辑单号"), utf8("删除单号\tDel"),
                                  utf8("全部删除"), utf8("取消")}));

    QStringList file;
    for (QAction* action : window->menuBar()->actions()[0]->menu()->actions()) {
        file << action->text();
    }
    EXPECT_EQ(file, QStringList({utf8("查询(&C)"), utf8("查淘宝"), utf8("添加单号(&A)"),
                                 utf8("导出单号(&E)…"), utf8("导入单号(&I)…"),
                                 utf8("批量添加单号(&B)…"), utf8("自动保存单号"), utf8("设置(&O)…"),
                                 utf8("皮肤(&S)"), utf8("退出(&X)")}));
    // Auto-save starts out checked.
    EXPECT_TRUE(menu_item(*window, "自动保存单号")->isChecked());
}

TEST_F(MainWindowTest, DefaultButtonFollowsTheFocusAndTheCaptcha) {
    refresh_button()->setDefault(true);
    query_button()->setDefault(false);
    captcha_box()->setText(QStringLiteral("AB"));
    captcha_box()->setFocus();
    ASSERT_TRUE(wait_until([&] { return captcha_box()->hasFocus(); }, 2000));
    // Gaining focus empties the captcha box.
    EXPECT_EQ(captcha_box()->text(), QString()) << "focus empties the captcha box";
    // ...but not the focus a closing menu hands back: the code typed before
    // 文件 → 查询 is the one to send.
    captcha_box()->setText(QStringLiteral("AB"));
    // A FocusIn with PopupFocusReason is what a closing menu sends. It must keep the code, so that
    // 文件 → 查询 sends what was typed before.
    QFocusEvent returned(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(captcha_box(), &returned);
    EXPECT_EQ(captcha_box()->text(), QStringLiteral("AB"));
    captcha_box()->clear();
    // Typing in the captcha box makes Query the default in place of the refresh button.
    QTest::keyClicks(captcha_box(), "k");
    EXPECT_FALSE(refresh_button()->isDefault());
    EXPECT_TRUE(query_button()->isDefault());

    refresh_button()->setDefault(true);
    query_button()->setDefault(false);
    number_box()->setFocus();
    ASSERT_TRUE(wait_until([&] { return number_box()->hasFocus(); }, 2000));
    // Focusing the number box sets Query as default without clearing the refresh button's flag, so
    // both report default.
    EXPECT_TRUE(query_button()->isDefault());
    EXPECT_TRUE(refresh_button()->isDefault()) << "only Query is switched here";

    // Enter in the number box presses the default button.
    tick(2);
    number_box()->setText(QStringLiteral("77"));
    pane->navigations.clear();
    // Return in the number box presses the default button, which here runs an STO query for "77".
    QTest::keyClick(number_box(), Qt::Key_Return);
    ASSERT_EQ(pane->navigations.size(), 1u);
    EXPECT_EQ(pane->navigations[0], config().sto_query_url + "/result.aspx?wen=77");
}

TEST_F(MainWindowTest, ClearLeavesTicksAndPaneAlone) {
    tick(4);
    number_box()->setText(QStringLiteral("12"));
    captcha_box()->setText(QStringLiteral("AB"));
    const size_t navigations = pane->navigations.size();
    // Clear empties both boxes but keeps ticks and the current row, and it neither navigates nor
    // stops the pane.
    QTest::mouseClick(window->controls().clear, Qt::LeftButton);
    EXPECT_TRUE(number_box()->text().isEmpty());
    EXPECT_TRUE(captcha_box()->text().isEmpty());
    EXPECT_EQ(couriers()->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(couriers()->currentRow(), 4);
    EXPECT_EQ(pane->navigations.size(), navigations);
    EXPECT_EQ(pane->stops, 0);
}

TEST_F(MainWindowTest, StatusTextGoesToTheSecondPart) {
    const QString credit = window->status_text(0);
    // Pane status text goes to part 1; part 0 keeps the credit, and an empty text empties part 1.
    pane->show_status(QStringLiteral("http://example.org/x"));
    EXPECT_EQ(window->status_text(1), QStringLiteral("http://example.org/x"));
    pane->show_status(QString());
    EXPECT_EQ(window->status_text(1), QString());
    EXPECT_EQ(window->status_text(0), credit);
}

TEST_F(MainWindowTest, PrintMenusSendTheirCommands) {
    menu_item(*window, "打印预览(&V)")->trigger();
    menu_item(*window, "页面设置(&U)")->trigger();
    // actions()[1] is the second menu-bar entry, 打印, and the trigger below uses its first action.
    const auto file_menu = window->menuBar()->actions()[1]->menu()->actions();
    file_menu[0]->trigger();
    // Commands are recorded in the order the actions were triggered.
    EXPECT_EQ(pane->commands, (std::vector<int>{2003, 2004, 27}));
}

TEST_F(MainWindowTest, ShutdownDeletesOnlyTheReportPageOnClose) {
    write_file(run_dir->report_file(), "old page");
    // A neighbour in the same temp folder must survive, so the shutdown deletes by name and does
    // not empty the folder.
    const std::string neighbour = (run_dir->path() / "temp" / "other.htm").string();
    write_file(neighbour, "keep me");
    window->close();
    EXPECT_FALSE(std::filesystem::exists(run_dir->report_file()));
    EXPECT_TRUE(std::filesystem::exists(neighbour));
    // The store keeps its template size after close.
    EXPECT_EQ(std::filesystem::file_size(run_dir->store_file()), 332u);
}

TEST_F(MainWindowTest, ExitRunsTheShutdownToo) {
    write_file(run_dir->report_file(), "old page");
    menu_item(*window, "退出(&X)")->trigger();
    EXPECT_FALSE(std::filesystem::exists(run_dir->report_file()));
}

TEST(StartUpTest, ExistingStoreIsLeftByteForByte) {
    TempRunDir run_dir;
    MessageRecorder messages;
    const std::string foreign = "not a store, but the user's file";
    write_file(run_dir.store_file(), foreign);
    { MainWindow window(std::make_unique<RecordingPane>()); }
    // A file already at the store's path, even one that is not a store, is left exactly as it was.
    EXPECT_EQ(read_file(run_dir.store_file()), foreign);
}

} // namespace
} // namespace kesvane::testing
