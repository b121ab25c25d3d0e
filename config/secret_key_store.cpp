// QtKeychain's jobs delete themselves after `finished`; its insecure
// fallback (a plain file of its own) stays off: where no secret store runs,
// the settings file, which the user can see and which is 0600, holds the key.
// QtKeychain gives one error (OtherError) both for a bus without any
// secret store and for a store that refused, so after a failure the session
// bus is asked whether a store is there at all.
#include "config/secret_key_store.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace kesvane {

namespace {

// The bus names of the Secret Service and of KWallet, which QtKeychain
// talks to directly on KDE.
constexpr const char* kStoreNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                       "org.kde.kwalletd5", "org.kde.kwalletd"};

// Whether a secret store runs on the session bus. Asked after a job has
// failed, when the job would already have started a store the bus starts
// on demand: a name still without an owner means none could be had.
bool store_on_bus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    for (const char* name : kStoreNames) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) {
            return true;
        }
    }
    return false;
}

bool store_runs(QKeychain::Error error) {
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
        return true;
    }
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented) {
        return false;
    }
    return store_on_bus();
}

// What went wrong, in QtKeychain's words (they name the D-Bus error where
// there is one), with its error number.
Done outcome_of(const QKeychain::Job& job, FailureKind kind) {
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
        return {};
    }
    return Failure{kind, "secret store: " + job.errorString().toStdString(),
                   static_cast<int>(job.error())};
}

} // namespace

SecretKeyStore::SecretKeyStore(QObject* parent) : QObject(parent) {}

const char* SecretKeyStore::service_name() {
    return "kesvane";
}

const char* SecretKeyStore::entry_name() {
    return "kuaidi100_query_key";
}

void SecretKeyStore::read() {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromUtf8(service_name()), this);
    job->setKey(QString::fromUtf8(entry_name()));
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        state_ = store_runs(job->error()) ? SecretStoreState::available : SecretStoreState::missing;
        key_ = job->error() == QKeychain::NoError ? job->textData().toStdString() : std::string();
        key_known_ = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
        outcome_ = outcome_of(*job, FailureKind::read);
        emit keyRead();
    });
    job->start();
}

void SecretKeyStore::write(const std::string& key) {
    QKeychain::Job* job = nullptr;
    if (key.empty()) {
        auto* remove = new QKeychain::DeletePasswordJob(QString::fromUtf8(service_name()), this);
        job = remove;
    } else {
        auto* store = new QKeychain::WritePasswordJob(QString::fromUtf8(service_name()), this);
        store->setTextData(QString::fromStdString(key));
        job = store;
    }
    job->setKey(QString::fromUtf8(entry_name()));
    connect(job, &QKeychain::Job::finished, this, [this, job, key] {
        const bool kept = job->error() == QKeychain::NoError ||
                          (key.empty() && job->error() == QKeychain::EntryNotFound);
        state_ = kept || store_runs(job->error()) ? SecretStoreState::available
                                                  : SecretStoreState::missing;
        if (kept) {
            key_ = key;
            key_known_ = true;
        }
        outcome_ = outcome_of(*job, FailureKind::write);
        emit keyWritten(kept);
    });
    job->start();
}

} // namespace kesvane
