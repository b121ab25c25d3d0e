#include "app/main_window.h"

#include "app/accessibility.h"
#include "app/batch_window.h"
#include "app/clickable_label.h"
#include "app/default_button_keys.h"
#include "app/desktop_notifier.h"
#include "app/first_frame.h"
#include "app/tray_keeper.h"
#include "base/outer_size.h"
#include "base/program_values.h"
#include "base/resources_init.h"

#include "app/settings/settings_holder.h"
#include "app/settings/settings_window.h"
#include "config/secret_key_store.h"
#include "couriers/addresses.h"
#include "couriers/report_page.h"
#include "kuaidi100/account_asks.h"
#include "look/about.h"
#include "look/skins.h"
#include "query/courier_suggester.h"
#include "query/query_desk.h"
#include "query/update_check.h"
#include "saved/find_bar.h"
#include "saved/parcel_follower.h"
#include "saved/saved_numbers.h"
#include "saved/store/store_startup.h"
#include "tasks/task.h"

#include "base/home_page.h"
#include "base/log_categories.h"
#include "config/config.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace kesvane {

MainWindow::MainWindow(std::unique_ptr<ResultPane> pane, Notices& notices)
    : pane_(std::move(pane)), notices_(notices) {
    init_resources();
    setWindowTitle(QStringLiteral("Kesvane"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/kesvane/kesvane-128.png")));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    controls_ = take_window_controls(build_form(client, main_window_controls()));

    // The browser pane takes the place laid out for it.
    QWidget* browser = pane_->widget();
    browser->setParent(client);
    browser->setGeometry(controls_.pane_place->geometry());
    browser->setFocusPolicy(Qt::StrongFocus);
    delete controls_.pane_place;
    controls_.pane_place = browser;
    browser->setObjectName(QString::fromUtf8("互联网浏览器1"));
    QWidget::setTabOrder(controls_.query, browser);
    browser->show();

    build_status_bar();
    build_menus();
    // Shown as a mark: rows set aside are in the list while it is on.
    menu_action(MenuHandler::ShowSetAside)->setCheckable(true);

    settings_ = std::make_unique<SettingsHolder>();
    const Settings& settings = settings_->settings();
    query_desk_ = std::make_unique<QueryDesk>(
        QueryControls{controls_.number, controls_.couriers, controls_.query, controls_.stop,
                      controls_.clear, controls_.captcha, controls_.captcha_picture,
                      controls_.refresh_captcha},
        *pane_, notices_, settings);
    courier_suggester_ = std::make_unique<CourierSuggester>(controls_.number, controls_.couriers,
                                                            kuaidi100_recognition(settings));
    saved_numbers_ =
        std::make_unique<SavedNumbers>(SavedControls{controls_.saved_list, saved_list_popup_,
                                                     menu_action(MenuHandler::ToggleAutoSave)},
                                       notices_);
    saved_numbers_->set_aside_after(settings.follow.set_aside_days);
    QPointer<MainWindow> self(this);
    skins_ = std::make_unique<Skins>(notices_, [self] {
        if (self) {
            self->shut_down();
        }
    });
    follower_ =
        std::make_unique<ParcelFollower>(saved_numbers_->rows(), this, *pane_, notices_, settings);
    set_account_ask_counter(ParcelFollower::ask_counter());
    secret_store_ = std::make_unique<SecretKeyStore>();
    connect_subsystems();
    connect_follower();
    connect_tray();
    connect_settings();
    make_main_window_accessible(controls_, client, saved_list_popup_);

    new OuterSizeKeeper(this, QSize(kMainWindowWidth, kMainWindowHeight),
                        OuterSizeKeeper::Resizing::MaximiseOnly);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kMainWindowWidth / 2, kMainWindowHeight / 2));
    }
    start_up();
    // The browser engine takes longer to start than the whole window takes
    // to appear; the window is on screen and taking input meanwhile. The
    // rows' states come first: the engine's start keeps both cores busy for
    // a second or two, and the pictures would wait behind it.
    after_first_frame(this, [this] {
        saved_numbers_->follow_store();
        follower_->start_up();
        follower_->start_automatic();
        read_secret_key_when_needed();
        QTimer::singleShot(0, this, [this] { pane_->create_browser(); });
    });
}

MainWindow::~MainWindow() {
    shut_down();
}

void MainWindow::set_status_text(int index, const QString& text) {
    if (index >= 0 && index < static_cast<int>(status_parts_.size())) {
        status_parts_[static_cast<size_t>(index)]->setText(text);
    }
}

QString MainWindow::status_text(int index) const {
    if (index < 0 || index >= static_cast<int>(status_parts_.size())) {
        return {};
    }
    return status_parts_[static_cast<size_t>(index)]->text();
}

void MainWindow::build_status_bar() {
    auto* status = new QStatusBar(this);
    status->setObjectName(QString::fromUtf8("状态条1"));
    status->setSizeGripEnabled(false);
    auto* credit = new QLabel(QString::fromUtf8(status_credit_text()), status);
    credit->setObjectName(QStringLiteral("status_part_0"));
    credit->setFixedWidth(kStatusCreditWidth);
    fit_text_to_width(credit); // the part is narrow; a large desktop font would clip the text
    // Clickable: it may show a suggested courier, taken with one click.
    auto* status_text = new ClickableLabel(status);
    status_text->setObjectName(QStringLiteral("status_part_1"));
    status_text->setMinimumWidth(1);
    status->addWidget(credit);
    status->addWidget(status_text, 1);
    setStatusBar(status);
    status_parts_ = {credit, status_text};
}

void MainWindow::connect_subsystems() {
    connect(query_desk_.get(), &QueryDesk::numberQueried, saved_numbers_.get(),
            &SavedNumbers::number_queried);
    connect(saved_numbers_.get(), &SavedNumbers::rowChosen, query_desk_.get(),
            &QueryDesk::fill_form);
    connect(controls_.saved_list->horizontalHeader(), &QHeaderView::sectionClicked,
            saved_numbers_.get(), &SavedNumbers::sort_by_column);
    // The list takes its own Ctrl+F; from the number box a number typed
    // there is looked for among the saved ones.
    new FindKeyWatcher(controls_.number, [this] { saved_numbers_->open_find_bar(); });
    connect(pane_.get(), &ResultPane::statusTextChanged, this, [this](const QString& text) {
        // The word about a failed original road stays until the next query:
        // the pane clears its status as loads come and go, and names the
        // failure page's first link as soon as the focus, handed on by the
        // disabled 查询 button, reaches it.
        if (!road_trouble_shown_) {
            set_status_text(1, text);
        }
    });
    connect(query_desk_.get(), &QueryDesk::originalRoadFailed, this, [this] {
        road_trouble_shown_ = true;
        set_status_text(
            1, QString::fromUtf8("原有接口没有回应，可在 文件 → 设置 中改用快递100网页查询"));
    });
    connect(query_desk_.get(), &QueryDesk::numberQueried, this,
            [this] { road_trouble_shown_ = false; });
    connect(courier_suggester_.get(), &CourierSuggester::statusTextChanged, this,
            [this](const QString& text) { set_status_text(1, text); });
    // The pane writes the same part: a click takes the suggestion only while
    // its words are the ones shown.
    connect(static_cast<ClickableLabel*>(status_parts_[1]), &ClickableLabel::clicked, this, [this] {
        const QString shown = status_text(1);
        if (!shown.isEmpty() && shown == courier_suggester_->status_text()) {
            courier_suggester_->accept();
        }
    });

    auto* keys = new DefaultButtonKeys(controls_.query, controls_.refresh_captcha, this);
    for (QWidget* child : centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != pane_->widget()) {
            keys->watch(child);
        }
    }
}

void MainWindow::connect_follower() {
    const auto items = main_window_menus();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].handler == MenuHandler::RefreshStates ||
            items[i].handler == MenuHandler::ShowLastResult ||
            items[i].handler == MenuHandler::Find ||
            items[i].handler == MenuHandler::ShowSetAside) {
            QAction* action = menu_table_actions_[i];
            for (QObject* holder : action->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(holder)) {
                    follow_items_.push_back({action, menu, menu->actions()});
                }
            }
        }
    }
    refresh_key_ = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh_key_, &QShortcut::activated, follower_.get(), &ParcelFollower::refresh_all);
    // Esc means something only while a refresh runs.
    auto* stop_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop_key->setEnabled(false);
    connect(stop_key, &QShortcut::activated, follower_.get(), &ParcelFollower::stop);
    connect(controls_.stop, &QPushButton::clicked, follower_.get(), &ParcelFollower::stop);
    connect(follower_.get(), &ParcelFollower::refreshingChanged, stop_key, &QShortcut::setEnabled);
    connect(follower_.get(), &ParcelFollower::progressText, this,
            [this](const QString& text) { set_status_text(1, text); });
    notifier_ = new DesktopNotifier(this);
    connect(follower_.get(), &ParcelFollower::noticeDeserved, notifier_, &DesktopNotifier::notify);
    // A query through the account is that number's ask: its row shows what
    // it answered, and the next refresh within the half hour passes it by.
    connect(query_desk_.get(), &QueryDesk::accountAnswered, follower_.get(),
            &ParcelFollower::take_query_answer);
    connect(notifier_, &DesktopNotifier::activated, this, &MainWindow::open_noticed_parcel);
    // A row deleted here or by another copy takes its notice's id along.
    // Listing the parcels of a long list costs a moment; with no notice
    // shown there is nothing to forget.
    const auto forget_gone = [this] {
        if (notifier_->remembers_any()) {
            notifier_->keep_only(follower_->listed_parcels());
        }
    };
    connect(&saved_numbers_->rows(), &QAbstractItemModel::modelReset, notifier_, forget_gone);
    connect(&saved_numbers_->rows(), &QAbstractItemModel::rowsRemoved, notifier_, forget_gone);
    connect(follower_.get(), &ParcelFollower::availableChanged, this,
            &MainWindow::show_follow_items);
    show_follow_items(follower_->available());
}

void MainWindow::show_follow_items(bool shown) {
    refresh_key_->setEnabled(shown);
    saved_numbers_->fit_columns_to_states(shown);
    for (const FollowItem& item : follow_items_) {
        const QList<QAction*> now = item.menu->actions();
        if (!shown) {
            item.menu->removeAction(item.action);
            continue;
        }
        if (now.contains(item.action)) {
            continue;
        }
        // Before the first item that followed it at first and is there now.
        QAction* before = nullptr;
        for (qsizetype i = item.order.indexOf(item.action) + 1; i < item.order.size(); ++i) {
            if (now.contains(item.order[i])) {
                before = item.order[i];
                break;
            }
        }
        item.menu->insertAction(before, item.action);
    }
}

void MainWindow::connect_settings() {
    connect(settings_.get(), &SettingsHolder::settings_changed, this,
            [this](const Settings& settings) {
                query_desk_->apply_settings(settings);
                courier_suggester_->set_recognition(kuaidi100_recognition(settings));
                follower_->apply_settings(settings);
                tray_->apply_settings(settings.follow);
                saved_numbers_->set_aside_after(settings.follow.set_aside_days);
            });
}

void MainWindow::connect_tray() {
    tray_ = new TrayKeeper(windowIcon(), this);
    connect(tray_, &TrayKeeper::showWindow, this, &MainWindow::bring_up);
    connect(tray_, &TrayKeeper::refresh, follower_.get(), &ParcelFollower::refresh_all);
    connect(tray_, &TrayKeeper::quit, this, [this] {
        shut_down();
        QApplication::exit(0);
    });
    connect(follower_.get(), &ParcelFollower::availableChanged, tray_,
            &TrayKeeper::set_refresh_available);
    tray_->set_refresh_available(follower_->available());
    tray_->apply_settings(settings_->settings().follow);
}

void MainWindow::bring_up() {
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::open_noticed_parcel(const QString& parcel) {
    bring_up();
    const int row = follower_->row_of_notice(parcel);
    if (row < 0) {
        return;
    }
    // A parcel signed for long ago is out of the list's view: the rows set
    // aside come back, as 显示已签收 brings them.
    if (saved_numbers_->is_set_aside(row)) {
        menu_action(MenuHandler::ShowSetAside)->setChecked(true);
        saved_numbers_->show_set_aside(true);
    }
    saved_numbers_->show_row(row);
    follower_->show_history(row);
}

void MainWindow::start_up() {
    current_version = "1.2";
    caption_suffix = gbk(" 测试版 by Dorvanu");
    setWindowTitle(to_qstring(versioned_caption()));
    const StoreStartup store = prepare_store();
    saved_numbers_->reload();
    pane_->navigate(welcome_address(settings_->settings().text));
    for (const Failure& problem : config_problems()) {
        log_failure(lcConfig(), "reading the settings file", problem);
    }
    if (!store.notice.empty()) {
        // Once the window is up, so that the box is not hidden behind it.
        QTimer::singleShot(0, this, [this, notice = store.notice] {
            notices_.tell(notice, gbk("单号文件"), Tone::exclamation);
        });
    }
}

void MainWindow::open_settings_window() {
    SettingsWindow window(notices_, *secret_store_, settings_->settings());
    connect(&window, &SettingsWindow::saved, settings_.get(), &SettingsHolder::reload);
    window.exec();
}

void MainWindow::open_batch_window() {
    BatchWindow window(*saved_numbers_, notices_, kuaidi100_recognition(settings_->settings()));
    window.exec();
}

void MainWindow::read_secret_key_when_needed() {
    // Only an account in use needs the key: a locked keyring may ask the
    // user to unlock it, which nobody who never set up an account should see.
    if (settings_->settings().account.customer.empty() ||
        config_value_source("kuaidi100_query_key") != ConfigSource::built_in) {
        return;
    }
    connect(
        secret_store_.get(), &SecretKeyStore::keyRead, this,
        [this] {
            if (!secret_store_->outcome()) {
                log_failure(lcConfig(), "reading the key from the secret store",
                            secret_store_->outcome().failure());
            }
            if (!secret_store_->key().empty()) {
                settings_->set_secret_key(secret_store_->key());
            }
        },
        Qt::SingleShotConnection);
    secret_store_->read();
}

void MainWindow::shut_down() {
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    courier_suggester_->end_at_shutdown();
    query_desk_->end_at_shutdown();
    follower_->end_at_shutdown();
    set_account_ask_counter({});
    // No task outlives the window: the ones stopped above end within a
    // fraction of a second.
    end_all_tasks();
    delete_report_page();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const QSize outer = outer_size(this);
    const PaneLayout layout = layout_for_window_size(outer.width(), outer.height());
    QWidget* browser = pane_->widget();
    QWidget* group = controls_.result_frame;
    // A window smaller than the result area's margins leaves it without width
    // or height; Qt takes no negative sizes.
    browser->resize(std::max(0, layout.pane_width), browser->height());
    browser->resize(browser->width(), std::max(0, layout.pane_height));
    group->resize(std::max(0, layout.group_width), group->height());
    group->resize(group->width(), std::max(0, layout.group_height));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!shut_down_ && tray_->keeps_running()) {
        // The refresh goes on; the icon brings the window back or ends it.
        qCInfo(lcNotify, "the window is closed: the program goes on in the notification area");
        hide();
        event->ignore();
        return;
    }
    shut_down();
    event->accept();
    QApplication::quit();
}

} // namespace kesvane
