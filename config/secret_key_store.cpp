// QtKeychain's jobs delete themselves after `finished`; its insecure
// fallback (a plain file of its own) stays off: where no secret store runs,
// the settings file, which the user can see and which is 0600, holds the key.
#include "config/secret_key_store.h"

#include <qt6keychain/keychain.h>

namespace kesvane {

namespace {

bool store_runs(QKeychain::Error error) {
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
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
        }
        outcome_ = outcome_of(*job, FailureKind::write);
        emit keyWritten(kept);
    });
    job->start();
}

} // namespace kesvane
