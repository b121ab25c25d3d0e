// The layered reading keeps the secret store's key beside the other layers
// (config.h), so that a reading after a save keeps the key the store holds.
#include "app/settings/settings_holder.h"

#include "config/config.h"

namespace kesvane {

namespace {

bool same(const Config& a, const Config& b) {
    for (const ConfigValueSpec& row : config_value_specs()) {
        if (a.*row.member != b.*row.member) {
            return false;
        }
    }
    return true;
}

} // namespace

SettingsHolder::SettingsHolder(QObject* parent)
    : QObject(parent), current_(std::make_shared<const Settings>(read_settings())) {}

std::shared_ptr<const Settings> SettingsHolder::snapshot() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

void SettingsHolder::reload() {
    auto fresh = std::make_shared<const Settings>(read_settings());
    if (same(fresh->text, current_->text)) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        current_ = fresh;
    }
    emit settings_changed(*fresh);
}

void SettingsHolder::set_secret_key(const std::string& key) {
    set_secret_query_key(key);
    reload();
}

} // namespace kesvane
