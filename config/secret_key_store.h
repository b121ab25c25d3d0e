// The kuaidi100 query key in the desktop's secret store (Secret Service:
// GNOME Keyring, KWallet), through QtKeychain. Every call is asynchronous:
// a locked keyring may ask the user, and the window must not wait for it.
#pragma once

#include "text/outcome.h"

#include <QObject>

#include <string>

namespace kesvane {

// What is known of the secret store.
enum class SecretStoreState {
    unknown,   // not asked yet, or the answer has not come
    available, // a secret store answered (with the key or without one)
    missing,   // none runs: the key is kept in the settings file
};

class SecretKeyStore : public QObject {
    Q_OBJECT

public:
    explicit SecretKeyStore(QObject* parent = nullptr);

    SecretStoreState state() const { return state_; }
    // The key the last read or write found; empty when none.
    const std::string& key() const { return key_; }
    // How the last read or write went; a store that holds no key is no
    // failure. The cause is for the log, never for the user.
    const Done& outcome() const { return outcome_; }

    // Asks the store for the key; keyRead follows.
    void read();
    // Keeps `key` in the store (an empty key takes it out); keyWritten
    // follows, with whether the store now holds what was asked.
    void write(const std::string& key);

    // The service and entry names the key is kept under.
    static const char* service_name();
    static const char* entry_name();

signals:
    void keyRead();
    void keyWritten(bool kept);

private:
    SecretStoreState state_ = SecretStoreState::unknown;
    std::string key_;
    Done outcome_;
};

} // namespace kesvane
