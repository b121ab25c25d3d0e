// The settings in force, held once for the whole program. The main window
// owns it and hands its values to each subsystem when the subsystem is made
// and again, through settings_changed, whenever they change: when 设置 is
// saved, and when the account key arrives from the secret store after the
// window is up. Nothing needs a restart.
#pragma once

#include "config/settings.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <string>

namespace kesvane {

class SettingsHolder : public QObject {
    Q_OBJECT

public:
    // Reads every layer once.
    explicit SettingsHolder(QObject* parent = nullptr);

    // The values in force; GUI thread.
    const Settings& settings() const { return *current_; }
    // The same, for a task running off the GUI thread: the values it started
    // with stay alive and unchanged while it runs.
    std::shared_ptr<const Settings> snapshot() const;

    // Reads every layer again; settings_changed follows when anything
    // changed.
    void reload();
    // The key the secret store holds (empty: none there). It stands below
    // the environment and the user's file and above the system files.
    void set_secret_key(const std::string& key);

signals:
    void settings_changed(const kesvane::Settings& settings);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Settings> current_;
};

} // namespace kesvane
