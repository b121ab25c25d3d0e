/*
 * Builds the settings form from a fixed control table plus six hand-made choices, fills it from
 * the settings in force, and greys out or locks each value the environment fixes. The secret store
 * is asked for the key only after the first paint; its answer may fill an empty key box and sets
 * the note saying where the key is kept. OK gathers choices(), decides whether the store must be
 * written, and saves the file only once the store has kept or deleted the key, or where no store
 * runs. The account check runs as a task and writes its verdict into the result label.
 */
#include "app/settings/settings_window.h"

#include "config/secret_key_store.h"

#include "base/log_categories.h"
#include "base/notices.h"
#include "base/outer_size.h"

#include "config/config.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "kuaidi100/account_check.h"
#include "kuaidi100/poll_request.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <cctype>

namespace kesvane {

namespace {

// The outer size, kept fixed by OuterSizeKeeper and also used to centre the window on the primary
// screen.
constexpr int kWidth = 470;
constexpr int kHeight = 680;

// The choices the form builder has no kind for: the three roads and the two
// switches. Client-area pixels, like the table.
struct ChoiceEntry {
    // Becomes the button's object name, so tests and lookups find it by this text.
    const char* name;
    // True makes a QRadioButton that joins roads_ with its index as id; false makes a QCheckBox.
    bool radio;
    int left;
    int top;
    int width;
    const char* text;
};

// The constructor casts entries by index (0 to 2 radio buttons, 3 to 5 check boxes) into
// controls_, so reordering or retyping an entry means changing those casts too.
constexpr std::array<ChoiceEntry, 6> kChoices{{
    {"原有方式", true, 20, 26, 420, "原有方式"},
    {"快递100网页", true, 20, 70, 420, "快递100网页"},
    {"快递100企业账户", true, 20, 114, 420, "快递100企业账户"},
    {"自动刷新", false, 20, 456, 420, "每小时自动刷新已保存单号的状态"},
    {"桌面通知", false, 20, 478, 200, "状态变化时发送桌面通知"},
    {"通知区域", false, 20, 500, 420, "关闭窗口后在通知区域继续刷新"},
}};

// Prefixes KESVANE_ and upper-cases each byte, e.g. "query_road" gives "KESVANE_QUERY_ROAD"; the
// cast to unsigned char keeps toupper defined for bytes above 127.
std::string environment_variable(const char* name) {
    std::string variable = "KESVANE_";
    for (const char* c = name; *c != '\0'; ++c) {
        variable += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return variable;
}

// The note placed under a control the environment fixes, naming the variable that fixes it.
QString fixed_note(const char* name) {
    return QString::fromUtf8("由环境变量 %1 设定，这里不能更改")
        .arg(QString::fromStdString(environment_variable(name)));
}

} // namespace

// build_form looks these up by name through take, so a renamed entry must be renamed in the
// constructor and mark_fixed as well; labels without text are filled later by mark_fixed or the
// tray check.
std::span<const ControlSpec> settings_window_controls() {
    static const std::array<ControlSpec, 21> controls{{
        {"查询方式框", ControlKind::GroupBox, 8, 6, 454, 180, "查询方式"},
        {"原有方式说明", ControlKind::Label, 38, 46, 416, 18,
         "按各快递公司原来的接口查询，不需要账户；有的接口已不再回应。"},
        {"网页说明", ControlKind::Label, 38, 90, 416, 18,
         "在结果区打开快递100网站的查询页，所有快递公司都能查，不需要账户。"},
        {"账户说明", ControlKind::Label, 38, 134, 416, 18,
         "用您在快递100开通的企业账户（授权码和customer）查询。"},
        {"查询方式固定", ControlKind::Label, 20, 160, 434, 18},
        {"企业账户框", ControlKind::GroupBox, 8, 192, 454, 234, "快递100企业账户"},
        {"授权码标签", ControlKind::Label, 20, 216, 72, 20, "授权码："},
        {"授权码", ControlKind::Edit, 94, 214, 252, 22, "", {}, 0, kTabStop},
        {"显示授权码", ControlKind::Button, 352, 212, 96, 26, "显示(&S)", {}, 0, kTabStop},
        {"授权码固定", ControlKind::Label, 94, 238, 360, 36},
        {"customer标签", ControlKind::Label, 20, 280, 72, 20, "customer："},
        {"customer", ControlKind::Edit, 94, 278, 252, 22, "", {}, 0, kTabStop},
        {"验证", ControlKind::Button, 352, 276, 96, 26, "验证(&V)", {}, 0, kTabStop},
        {"customer固定", ControlKind::Label, 94, 302, 360, 36},
        {"授权码位置", ControlKind::Label, 20, 342, 434, 36},
        {"验证结果", ControlKind::Label, 20, 382, 434, 36},
        {"单号状态框", ControlKind::GroupBox, 8, 432, 454, 174, "已保存单号的状态"},
        {"通知区域说明", ControlKind::Label, 38, 522, 416, 18},
        {"状态固定", ControlKind::Label, 38, 542, 416, 56},
        {"确定", ControlKind::Button, 290, 616, 80, 28, "确定", {}, 0, kTabStop | kDefaultButton},
        {"取消", ControlKind::Button, 378, 616, 80, 28, "取消", {}, 0, kTabStop},
    }};
    return controls;
}

SettingsWindow::SettingsWindow(Notices& notices, SecretKeyStore& store, const Settings& in_force)
    // An ordinary top-level window, as the About window: a dialog would be
    // left out of the task bar.
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      notices_(notices), store_(store), check_url_(in_force.text.kuaidi100_poll_url) {
    setObjectName(QStringLiteral("settings_window"));
    setWindowTitle(QString::fromUtf8("设置"));
    setWindowIcon(QIcon(QStringLiteral(":/kesvane/kesvane-128.png")));
    setWindowModality(Qt::ApplicationModal);
    new OuterSizeKeeper(this, QSize(kWidth, kHeight), OuterSizeKeeper::Resizing::Fixed);
    const FormControls made = build_form(this, settings_window_controls());

    // Makes the three radio buttons exclusive, so checking one clears the other two.
    roads_ = new QButtonGroup(this);
    std::array<QAbstractButton*, kChoices.size()> choice_buttons{};
    for (size_t i = 0; i < kChoices.size(); ++i) {
        const ChoiceEntry& choice = kChoices[i];
        QAbstractButton* button = nullptr;
        if (choice.radio) {
            button = new QRadioButton(QString::fromUtf8(choice.text), this);
            roads_->addButton(button, static_cast<int>(i));
        } else {
            button = new QCheckBox(QString::fromUtf8(choice.text), this);
        }
        button->setObjectName(QString::fromUtf8(choice.name));
        // Every choice is 20 pixels high; only left, top and width come from the entry.
        button->setGeometry(choice.left, choice.top, choice.width, 20);
        button->show();
        choice_buttons[i] = button;
    }
    controls_.classic = static_cast<QRadioButton*>(choice_buttons[0]);
    controls_.web = static_cast<QRadioButton*>(choice_buttons[1]);
    controls_.account = static_cast<QRadioButton*>(choice_buttons[2]);
    controls_.auto_refresh = static_cast<QCheckBox*>(choice_buttons[3]);
    controls_.notifications = static_cast<QCheckBox*>(choice_buttons[4]);
    controls_.keep_in_tray = static_cast<QCheckBox*>(choice_buttons[5]);
    controls_.tray_note = made.take<QLabel>("通知区域说明");
    // Must run before the tab order is set, which reads controls_.set_aside_days.
    make_set_aside_days();
    controls_.key = made.take<QLineEdit>("授权码");
    controls_.show_key = made.take<QPushButton>("显示授权码");
    controls_.customer = made.take<QLineEdit>("customer");
    controls_.check = made.take<QPushButton>("验证");
    controls_.check_result = made.take<QLabel>("验证结果");
    controls_.key_place = made.take<QLabel>("授权码位置");
    controls_.ok = made.take<QPushButton>("确定");
    controls_.cancel = made.take<QPushButton>("取消");
    // The key starts hidden; show_key toggles between this and Normal.
    controls_.key->setEchoMode(QLineEdit::Password);
    // The notes and answers wrap within their groups, whatever the font.
    for (const char* note : {"查询方式固定", "授权码固定", "customer固定", "授权码位置", "验证结果",
                             "通知区域说明", "状态固定"}) {
        auto* label = made.take<QLabel>(note);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // A screen reader names each box by its label, and each button by its
    // caption without the shortcut letter.
    for (const auto& [box, label_name] :
         {std::pair<QWidget*, const char*>{controls_.key, "授权码标签"},
          std::pair<QWidget*, const char*>{controls_.customer, "customer标签"}}) {
        auto* label = made.take<QLabel>(label_name);
        label->setBuddy(box);
        // The accessible name is the label text without its full-width colon, e.g. "授权码：" gives
        // "授权码".
        box->setAccessibleName(QString(label->text()).remove(QChar(u'：')).trimmed());
    }
    controls_.show_key->setAccessibleName(QString::fromUtf8("显示"));
    controls_.check->setAccessibleName(QString::fromUtf8("验证"));

    // The table's order is the tab order of its controls; the choices come
    // first, where the eye starts.
    QWidget::setTabOrder(controls_.classic, controls_.web);
    QWidget::setTabOrder(controls_.web, controls_.account);
    QWidget::setTabOrder(controls_.account, controls_.key);
    // The key, show_key, customer and check buttons keep the table's order; this links that run to
    // the switches below.
    QWidget::setTabOrder(controls_.check, controls_.auto_refresh);
    QWidget::setTabOrder(controls_.auto_refresh, controls_.notifications);
    QWidget::setTabOrder(controls_.notifications, controls_.set_aside_days);
    QWidget::setTabOrder(controls_.set_aside_days, controls_.keep_in_tray);
    QWidget::setTabOrder(controls_.keep_in_tray, controls_.ok);

    // fill must come before mark_fixed, and both before tray_fixed_ is read, because mark_fixed
    // disables keep_in_tray when the environment fixes it.
    fill(settings_in_force(in_force));
    mark_fixed(made);
    // Keeping on in the notification area means something only with the
    // automatic refresh, and only where the desktop has such an area.
    tray_available_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (!tray_available_) {
        controls_.tray_note->setText(
            QString::fromUtf8("桌面没有通知区域，关闭窗口后不能在那里继续刷新。"));
    }
    // Records the environment's lock from the enabled state mark_fixed left, before
    // follow_auto_refresh starts changing that state.
    tray_fixed_ = !controls_.keep_in_tray->isEnabled();
    const auto follow_auto_refresh = [this] {
        // The switch is usable only with a notification area, no environment lock and auto refresh
        // checked; this runs again on each toggle and once now for the initial state.
        controls_.keep_in_tray->setEnabled(tray_available_ && !tray_fixed_ &&
                                           controls_.auto_refresh->isChecked());
    };
    connect(controls_.auto_refresh, &QCheckBox::toggled, this, follow_auto_refresh);
    follow_auto_refresh();

    connect(controls_.show_key, &QPushButton::clicked, this, [this] {
        // Flips echo mode, caption and accessible name together, so a screen reader always hears
        // the action the button will do next.
        const bool hidden = controls_.key->echoMode() == QLineEdit::Password;
        controls_.key->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        controls_.show_key->setText(QString::fromUtf8(hidden ? "隐藏(&S)" : "显示(&S)"));
        controls_.show_key->setAccessibleName(QString::fromUtf8(hidden ? "隐藏" : "显示"));
    });
    connect(controls_.check, &QPushButton::clicked, this, [this] { check_account(); });
    connect(controls_.ok, &QPushButton::clicked, this, [this] { save(); });
    connect(controls_.cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Where the key is kept is known once the store has answered; the answer
    // may also bring a key the configuration has not read yet.
    connect(&store_, &SecretKeyStore::keyRead, this, [this] {
        if (!store_.outcome()) {
            log_failure(lcConfig(), "reading the key from the secret store",
                        store_.outcome().failure());
        }
        if (controls_.key->text().isEmpty() && !store_.key().empty() &&
            !fixed_by_environment("kuaidi100_query_key")) {
            controls_.key->setText(QString::fromStdString(store_.key()));
            key_shown_ = store_.key();
        }
        show_key_place();
    });
    // Shows the waiting text while the store's state is unknown, or the final text at once if the
    // store already answered.
    show_key_place();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's available area; with no primary screen it
        // stays where Qt places it.
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

bool SettingsWindow::event(QEvent* event) {
    // The store is asked once the window has been painted: its first job
    // loads libsecret, which would cost the opening tens of milliseconds.
    if (event->type() == QEvent::Paint && !store_asked_) {
        // Set on the first paint so later paints never queue another read.
        store_asked_ = true;
        // A zero-delay timer runs after the paint has been handled; the state check skips the read
        // when the store has already answered.
        QTimer::singleShot(0, this, [this] {
            if (store_.state() == SecretStoreState::unknown) {
                store_.read();
            }
        });
    }
    return QDialog::event(event);
}

void SettingsWindow::make_set_aside_days() {
    // Beside the switches of the same group: "已签收的单号 [7] 天后收起".
    auto* before = new QLabel(QString::fromUtf8("已签收的单号"), this);
    before->setObjectName(QString::fromUtf8("收起天数标签"));
    before->setGeometry(226, 478, 80, 20);
    auto* days = new QSpinBox(this);
    days->setObjectName(QString::fromUtf8("收起天数"));
    days->setGeometry(306, 477, 64, 22);
    // Zero shows the special text 不收起 instead of a number; the top is 3650 days.
    days->setRange(0, 3650);
    days->setSpecialValueText(QString::fromUtf8("不收起"));
    days->setAccessibleName(QString::fromUtf8("已签收的单号几天后收起"));
    days->setToolTip(QString::fromUtf8("签收超过这些天的单号不在列表中显示，单号仍然保存；"
                                       "列表右键菜单的“显示已签收”可以再显示它们。0 表示不收起。"));
    // Alt and the label's shortcut move focus to the spin box, and the label names it.
    before->setBuddy(days);
    auto* after = new QLabel(QString::fromUtf8("天后收起"), this);
    after->setObjectName(QString::fromUtf8("收起天数说明"));
    after->setGeometry(376, 478, 80, 20);
    for (QWidget* shown : std::initializer_list<QWidget*>{before, days, after}) {
        shown->show();
    }
    controls_.set_aside_days = days;
}

SettingsWindow::~SettingsWindow() {
    // The check's answer has nowhere to go any more.
    check_.stop();
}

void SettingsWindow::fill(const SettingsChoices& choices) {
    // A road other than these three leaves no radio checked; choices() then reads it as classic.
    controls_.classic->setChecked(choices.road == "classic");
    controls_.web->setChecked(choices.road == "web");
    controls_.account->setChecked(choices.road == "account");
    controls_.customer->setText(QString::fromStdString(choices.customer));
    controls_.key->setText(QString::fromStdString(choices.key));
    // Remembered so save can tell a box that was empty from the start from one the user cleared.
    key_shown_ = choices.key;
    controls_.auto_refresh->setChecked(choices.auto_refresh);
    controls_.notifications->setChecked(choices.notifications);
    controls_.keep_in_tray->setChecked(choices.keep_in_tray);
    controls_.set_aside_days->setValue(choices.set_aside_days);
}

void SettingsWindow::mark_fixed(const FormControls& made) {
    // Looks the label up by table name and replaces its text.
    auto note = [&](const char* label, const QString& text) {
        made.take<QLabel>(label)->setText(text);
    };
    if (fixed_by_environment("query_road")) {
        for (QRadioButton* road : {controls_.classic, controls_.web, controls_.account}) {
            road->setEnabled(false);
        }
        note("查询方式固定", fixed_note("query_road"));
    }
    if (fixed_by_environment("kuaidi100_query_key")) {
        // Read-only rather than disabled, so the value stays readable and selectable.
        controls_.key->setReadOnly(true);
        note("授权码固定", fixed_note("kuaidi100_query_key"));
    }
    if (fixed_by_environment("kuaidi100_customer")) {
        controls_.customer->setReadOnly(true);
        note("customer固定", fixed_note("kuaidi100_customer"));
    }
    QStringList fixed_switches;
    for (const auto& [box, name] : {std::pair{controls_.auto_refresh, "follow_auto_refresh"},
                                    std::pair{controls_.notifications, "follow_notifications"},
                                    std::pair{controls_.keep_in_tray, "follow_keep_in_tray"}}) {
        if (fixed_by_environment(name)) {
            box->setEnabled(false);
            // The switches share one note listing every fixed variable, e.g. two locks give
            // "KESVANE_FOLLOW_AUTO_REFRESH、KESVANE_FOLLOW_NOTIFICATIONS".
            fixed_switches << QString::fromStdString(environment_variable(name));
        }
    }
    if (fixed_by_environment("follow_set_aside_days")) {
        controls_.set_aside_days->setEnabled(false);
        fixed_switches << QString::fromStdString(environment_variable("follow_set_aside_days"));
    }
    if (!fixed_switches.isEmpty()) {
        note("状态固定", QString::fromUtf8("由环境变量 %1 设定，这里不能更改")
                             .arg(fixed_switches.join(QString::fromUtf8("、"))));
    }
}

// The environment outranks the store; an unknown store state keeps the waiting text.
void SettingsWindow::show_key_place() {
    const char* text = "正在查看系统密钥环……";
    if (fixed_by_environment("kuaidi100_query_key")) {
        text = "授权码由环境变量设定，不保存。";
    } else if (store_.state() == SecretStoreState::available) {
        text = "授权码保存在系统密钥环中。";
    } else if (store_.state() == SecretStoreState::missing) {
        text = "没有可用的系统密钥环，授权码保存在设置文件中（只有您本人可读）。";
    }
    controls_.key_place->setText(QString::fromUtf8(text));
}

void SettingsWindow::check_account() {
    // Ignores a second press while an exchange runs; the button is disabled too.
    if (checking_) {
        return;
    }
    // Built on the GUI thread from trimmed texts and captured by value, so the worker never reads
    // a widget.
    const PollService service{check_url_,
                              PollAccount{controls_.customer->text().trimmed().toStdString(),
                                          controls_.key->text().trimmed().toStdString()}};
    controls_.check->setEnabled(false);
    controls_.check_result->setText(QString::fromUtf8("正在验证……"));
    checking_ = true;
    // The exchange may take up to its time limits: the window goes on
    // taking input meanwhile.
    check_ = run_task(
        this,
        [service](const StopToken& stop) {
            RequestControl control;
            // Ties the request's cancel flag to the task's stop token, so check_.stop() in the
            // destructor can end a running exchange.
            control.cancel = stop.flag();
            return check_poll_account(service, control);
        },
        [this](const AccountCheck& verdict) {
            checking_ = false;
            controls_.check->setEnabled(true);
            // Any verdict but fine is logged with its detail; the label shows only the verdict's
            // words.
            if (verdict.verdict != AccountVerdict::fine) {
                log_failure(lcNet(), "checking the kuaidi100 account",
                            Failure{FailureKind::exchange, verdict.detail, 0});
            }
            controls_.check_result->setText(to_qstring(account_verdict_words(verdict.verdict)));
        });
}

SettingsChoices SettingsWindow::choices() const {
    SettingsChoices choices;
    // Web is tested first, then account; with no radio checked the road is classic.
    choices.road = controls_.web->isChecked()       ? "web"
                   : controls_.account->isChecked() ? "account"
                                                    : "classic";
    choices.customer = controls_.customer->text().trimmed().toStdString();
    choices.key = controls_.key->text().trimmed().toStdString();
    choices.auto_refresh = controls_.auto_refresh->isChecked();
    choices.notifications = controls_.notifications->isChecked();
    choices.keep_in_tray = controls_.keep_in_tray->isChecked();
    choices.set_aside_days = controls_.set_aside_days->value();
    return choices;
}

void SettingsWindow::save() {
    // saving_ stays set until a failure re-enables OK or the window is accepted.
    if (saving_) {
        return;
    }
    saving_ = true;
    controls_.ok->setEnabled(false);
    // What the boxes hold now is what is saved, whatever is typed while the
    // secret store answers.
    const SettingsChoices chosen = choices();
    // With the key fixed by the environment the store is never written or deleted.
    if (fixed_by_environment("kuaidi100_query_key")) {
        save_file(chosen, false);
        return;
    }
    // A store known to hold this key (or, for no key, to hold none) is left
    // alone: a locked keyring would ask to be unlocked for nothing.
    if (store_.state() == SecretStoreState::missing && chosen.key == store_.key()) {
        save_file(chosen, false);
        return;
    }
    if (store_.state() == SecretStoreState::available && store_.key_known() &&
        chosen.key == store_.key()) {
        save_file(chosen, true);
        return;
    }
    // A box that was empty and is still empty deletes nothing: the store may
    // hold a key it could not show (locked, or not answered yet), and that
    // key stays in force.
    if (chosen.key.empty() && key_shown_.empty() && !store_.key_known()) {
        save_file(chosen, true, false);
        return;
    }
    // Connected before write so the answer cannot be missed; single-shot, so each press adds one
    // handler, with chosen captured by value.
    connect(
        &store_, &SecretKeyStore::keyWritten, this,
        [this, chosen](bool kept) {
            if (!store_.outcome()) {
                log_failure(lcConfig(),
                            chosen.key.empty() ? "deleting the key from the secret store"
                                               : "keeping the key in the secret store",
                            store_.outcome().failure());
            }
            if (kept || store_.state() == SecretStoreState::missing) {
                // Only where no secret store runs at all does the file take
                // the key.
                save_file(chosen, kept);
                return;
            }
            // A store that refused (locked, access denied): nothing is
            // written, neither the key nor the other choices, which belong
            // with it; the user can unlock the store and press OK again.
            controls_.key_place->setText(QString::fromUtf8(
                chosen.key.empty()
                    ? "系统密钥环没有删除授权码（可能已锁定或拒绝访问），设置没有保存。"
                    : "系统密钥环没有保存授权码（可能已锁定或拒绝访问），设置没有保存。"));
            // Clears the guard so OK can be pressed again after unlocking the store.
            saving_ = false;
            controls_.ok->setEnabled(true);
        },
        Qt::SingleShotConnection);
    // The answer comes through keyWritten; an empty key asks the store to delete its key.
    store_.write(chosen.key);
}

void SettingsWindow::save_file(const SettingsChoices& chosen, bool key_in_store,
                               bool store_key_known) {
    const Done written =
        update_settings_file(settings_file_path(), settings_changes(chosen, !key_in_store));
    // On failure the window stays open with OK enabled, and the notice names the file in GBK.
    if (!written) {
        log_failure(lcConfig(), "saving the settings", written.failure());
        notices_.tell(gbk("设置未能保存到 ") + utf8_to_gbk(settings_file_path()) + gbk("。"),
                      gbk("设置"), Tone::exclamation);
        saving_ = false;
        controls_.ok->setEnabled(true);
        return;
    }
    // The next query reads the new values; the key from the store stands
    // below the file, as at start.
    if (store_key_known) {
        // Updates the store layer of the configuration: the chosen key when the store holds it,
        // otherwise empty.
        set_secret_query_key(key_in_store ? chosen.key : std::string());
    }
    // Emitted before accept, so listeners reload the configuration while the window still exists.
    emit saved();
    accept();
}

} // namespace kesvane
