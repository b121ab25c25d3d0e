// The real skin engine, loaded by the program's own loader: a skin changes
// what windows look like, a detach brings back exactly the look before, and
// a block the engine cannot use changes nothing.
#include "base/notices.h"
#include "look/skin_blocks.h"
#include "look/skin_engine.h"
#include "look/skins.h"
#include "tests/support/scoped_env.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The skins menu's operations, without a main window.
kesvane::Skins& test_skins() {
    // The Skins object is a function-local static, so every test in this binary shares one
    // instance and whatever skin it left on. TearDown puts the default back so each test starts
    // from the plain look.
    static kesvane::Skins skins(kesvane::message_box_notices(), {});
    return skins;
}

// Each test gets a fresh 240x120 window holding a button, a line edit and a group box. The window
// is shown and exposed before the test body runs, so the grabs compare real painted pixels.
class SkinEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unsetting the variable keeps any engine named there out of the way, so these tests drive
        // the engine the program's own loader picks.
        env.unset("KESVANE_SKIN_LIBRARY");
        window = std::make_unique<QWidget>();
        window->resize(240, 120);
        // The children are owned by window through Qt's parent link, so freeing the unique_ptr
        // frees them too. The button is also kept as a raw pointer for button_pixel.
        button = new QPushButton(QStringLiteral("Query"), window.get());
        button->setGeometry(10, 10, 100, 40);
        auto* edit = new QLineEdit(QStringLiteral("1234"), window.get());
        edit->setGeometry(120, 10, 100, 24);
        auto* group = new QGroupBox(QStringLiteral("Group"), window.get());
        group->setGeometry(10, 60, 220, 50);
        window->show();
        // A failed exposure ends the test here, since grabbing a window that was never exposed
        // would not show any style.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Detaching after every test, passed or failed, stops the shared static Skins from carrying a
    // skin into the next test.
    void TearDown() override { test_skins().choose_default(); }

    static QImage look_of(QWidget* widget) {
        // Pending style-change and repaint events are handled first, so the grab shows the skin
        // just chosen rather than the previous one.
        QCoreApplication::processEvents();
        return widget->grab().toImage();
    }
    QImage look() const { return look_of(window.get()); }
    // Point (50, 20) is in the button's own coordinates, inside its 100x40 face and clear of the
    // border. A change there means the face itself was repainted.
    QRgb button_pixel() const { return look_of(button).pixel(50, 20); }

    kesvane::testing::ScopedEnv env;
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
};

TEST_F(SkinEngineTest, SkinsRestyleEveryWindowAndDetachBringsBackTheLookExactly) {
    const QImage plain = look();
    const QRgb plain_button = button_pixel();
    // The style pointer and palette are kept so that after a detach the test can demand the very
    // same objects back, not merely a matching look.
    QStyle* plain_style = QApplication::style();
    const QPalette plain_palette = QApplication::palette();
    // A message box made before any skin gives the plain look to compare against the box made
    // later under a skin.
    QMessageBox plain_box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("text"));
    plain_box.show();
    const QImage plain_box_look = look_of(&plain_box);
    plain_box.hide();

    test_skins().choose_blocks();
    const QImage blocks = look();
    EXPECT_NE(blocks, plain);
    EXPECT_NE(button_pixel(), plain_button);
    // A window made while the skin is on wears it too.
    QMessageBox skinned_box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("text"));
    skinned_box.show();
    EXPECT_NE(look_of(&skinned_box), plain_box_look);
    skinned_box.hide();

    // Straight to the other skin, no detach between.
    test_skins().choose_red_china();
    // Going straight from one skin to another must give a look different from both the plain one
    // and the first skin.
    const QImage red = look();
    EXPECT_NE(red, plain);
    EXPECT_NE(red, blocks);
    EXPECT_NE(button_pixel(), plain_button);

    // A detach must restore everything recorded above: pixels, button pixel, style pointer,
    // palette, and an empty application style sheet.
    test_skins().choose_default();
    EXPECT_EQ(look(), plain);
    EXPECT_EQ(button_pixel(), plain_button);
    EXPECT_EQ(QApplication::style(), plain_style); // the very same style object
    EXPECT_EQ(QApplication::palette(), plain_palette);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // A detach with no skin on changes nothing; a skin can be put on again.
    test_skins().choose_default();
    EXPECT_EQ(look(), plain);
    test_skins().choose_blocks();
    // Attaching the same skin again must give the same pixels as the first time, so a detach
    // leaves nothing behind that alters a later attach.
    EXPECT_EQ(look(), blocks);
    test_skins().choose_default();
    EXPECT_EQ(look(), plain);
}

TEST_F(SkinEngineTest, TheHostsOwnStyleSheetComesBackAfterDetach) {
    const QString host_sheet = QStringLiteral("QPushButton { color: rgb(0, 128, 0); }");
    // The host sets its own sheet before any skin, and that exact sheet must still be in place
    // after a skin is attached and detached.
    qApp->setStyleSheet(host_sheet);
    const QImage hosted = look();

    test_skins().choose_red_china();
    EXPECT_NE(look(), hosted);
    test_skins().choose_default();
    EXPECT_EQ(qApp->styleSheet(), host_sheet);
    EXPECT_EQ(look(), hosted);
    // TearDown only detaches the skin, so the sheet is cleared by hand here; otherwise its green
    // button rule would change the plain look seen by later tests.
    qApp->setStyleSheet(QString());
}

// One refused call to skivra_attach_res. When null_data is set, nullptr is passed in place of
// bytes.data() while length stays as given.
struct BadBlock {
    const char* what;
    std::vector<unsigned char> bytes;
    std::int32_t length;
    const char* password;
    bool null_data = false;
};

std::vector<BadBlock> bad_blocks() {
    // Each case starts from the good packed blocks skin and changes one thing: a byte, the length,
    // the password or the data pointer. changed() copies the block, so the original stays good for
    // the other cases.
    std::vector<unsigned char> block(kesvane::skin_blocks,
                                     kesvane::skin_blocks + kesvane::skin_blocks_size);
    const std::int32_t size = kesvane::skin_blocks_size;
    auto changed = [&block](std::size_t at, unsigned char value) {
        std::vector<unsigned char> copy = block;
        copy[at] = value;
        return copy;
    };
    // With the extra zero byte appended, the "one byte long" case passes a length the buffer
    // really holds.
    std::vector<unsigned char> longer = block;
    longer.push_back(0);
    const char* password = kesvane::skin_password;
    return {
        {"wrong signature", changed(0, 'X'), size, password},
        {"signature only", block, 4, password},
        {"one byte short", block, size - 1, password},
        {"one byte long", longer, size + 1, password},
        {"no bytes", block, 0, password},
        {"negative length", block, -1, password},
        {"wrong password", block, size, "k"},
        {"empty password", block, size, ""},
        {"longer password", block, size, "KK"},
        {"payload changed", changed(size / 2, block[size / 2] ^ 0x20), size, password},
        {"checksum changed", changed(12, block[12] ^ 1), size, password},
        {"no data", block, size, password, true},
    };
}

// Each bad block is tried twice: on the plain look, and over the blocks skin. A refused attach
// must neither apply anything nor take off the skin already on.
TEST_F(SkinEngineTest, ABlockTheEngineCannotUseLeavesTheLookUnchanged) {
    const std::vector<BadBlock> blocks = bad_blocks();
    for (const bool skinned : {false, true}) {
        if (skinned) {
            test_skins().choose_blocks();
        }
        const QImage before = look();
        QStyle* style = QApplication::style();
        for (const BadBlock& bad : blocks) {
            SCOPED_TRACE(std::string(bad.what) + (skinned ? " over a skin" : ""));
            const std::int32_t result = kesvane::skivra_attach_res(
                bad.null_data ? nullptr : bad.bytes.data(), bad.length, bad.password, 0, 0, 0);
            // Every refusal must give a negative result and leave the style object and the pixels
            // as they were before the loop.
            EXPECT_LT(result, 0);
            EXPECT_EQ(QApplication::style(), style);
            EXPECT_EQ(look(), before);
        }
    }
    // A null password with the good block must give exactly -1, not just any negative value.
    EXPECT_EQ(kesvane::skivra_attach_res(kesvane::skin_blocks, kesvane::skin_blocks_size, nullptr,
                                         0, 0, 0),
              -1);
}

// The engine works only on the GUI thread; from any other it refuses.
TEST_F(SkinEngineTest, ACallFromAnotherThreadChangesNothing) {
    // Both entry points are bound here first, so that the loader is not
    // raced from two threads.
    test_skins().choose_default();
    EXPECT_LT(kesvane::skivra_attach_res(nullptr, 0, "", 0, 0, 0), 0);
    const QImage before = look();
    std::int32_t attached = 0;
    std::int32_t detached = 0;
    // The worker writes its results into locals captured by reference. They are read only after
    // join, which is all the ordering the reads need.
    std::thread worker([&] {
        attached = kesvane::skivra_attach_res(kesvane::skin_blocks, kesvane::skin_blocks_size,
                                              kesvane::skin_password, 0, 0, 0);
        detached = kesvane::skivra_detach();
    });
    worker.join();
    EXPECT_LT(attached, 0);
    EXPECT_LT(detached, 0);
    EXPECT_EQ(look(), before);
}

} // namespace
