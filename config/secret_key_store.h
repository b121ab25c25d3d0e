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
    available, // a secret store runs; it may still refuse (locked, access denied)
    missing,   // none runs: the key is kept in the settings file
};

class SecretKeyStore : public QObject {
    Q_OBJECT

public:
    explicit SecretKeyStore(QObject* parent = nullptr);

    SecretStoreState state() const { return state_; }
    // The key the last read or write found; empty when none, or when the
    // store refused (see key_known).
    const std::string& key() const { return key_; }
    // Whether key() is what the store holds: a read or write has succeeded.
    bool key_known() const { return key_known_; }
    // How the last read or write went; a store that holds no key is no
    // failure. The cause is for the log, never for the user.
    const Done& outcome() const { return outcome_; }

    // Asks the store for the key; keyRead follows.
    void read();
    // Keeps `key` in the store (an empty key takes it out); keyWritten
    // follows, with whether the store now holds what was asked. When it
    // does not, state() tells a store that refused (available) from none at
    // all (missing).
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
    bool key_known_ = false;
    Done outcome_;
};

} // namespace kesvane
