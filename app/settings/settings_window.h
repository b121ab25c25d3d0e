// The settings window (文件 → 设置): how queries go, the kuaidi100 account,
// and the saved numbers' state switches. OK saves to the user's settings
// file (and the key to the secret store where one runs) and reads the
// configuration again, so that the next query takes the new road.
#pragma once

#include "app/settings/settings_choices.h"
#include "base/form.h"
#include "tasks/task.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <span>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kesvane {

class Notices;
class SecretKeyStore;

std::span<const ControlSpec> settings_window_controls();

class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // An ordinary top-level window (it has a task-bar button), application
    // modal, showing `in_force`. `store` outlives the window.
    SettingsWindow(Notices& notices, SecretKeyStore& store, const Settings& in_force);
    ~SettingsWindow() override;

    // What the controls say now.
    SettingsChoices choices() const;

    struct Controls {
        QRadioButton* classic;
        QRadioButton* web;
        QRadioButton* account;
        QLineEdit* key;
        QPushButton* show_key;
        QLineEdit* customer;
        QPushButton* check;
        QLabel* check_result;
        QLabel* key_place;
        QCheckBox* auto_refresh;
        QCheckBox* notifications;
        QCheckBox* keep_in_tray;
        QLabel* tray_note; // why the switch above is greyed, where it is
        QSpinBox* set_aside_days;
        QPushButton* ok;
        QPushButton* cancel;
    };
    const Controls& controls() const { return controls_; }

protected:
    bool event(QEvent* event) override;

signals:
    // The settings were saved: the configuration is to be read again.
    void saved();

private:
    void make_set_aside_days();
    void fill(const SettingsChoices& choices);
    void mark_fixed(const FormControls& made);
    void show_key_place();
    void check_account();
    void save();
    // `store_key_known`: the store holds chosen.key (key_in_store) or is
    // not used; false leaves the key read from the store in force.
    void save_file(const SettingsChoices& chosen, bool key_in_store, bool store_key_known = true);

    Notices& notices_;
    SecretKeyStore& store_;
    Controls controls_{};
    QButtonGroup* roads_ = nullptr;
    std::string check_url_; // kuaidi100_poll_url in force
    Task check_;
    bool checking_ = false;
    bool saving_ = false;
    bool store_asked_ = false;
    std::string key_shown_; // the key the box was last filled with
    bool tray_available_ = false;
    bool tray_fixed_ = false; // by the environment
};

} // namespace kesvane
