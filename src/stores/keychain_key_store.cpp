/*
 * Reads, writes and deletes one secret in the keyring, making QtKeychain's asynchronous jobs look
 * like plain calls. Each method creates its job and hands it to run(), which spins a local event
 * loop until the job reports or the patience runs out, and then turns the copied Outcome into its
 * own answer. Because events are handled during that wait, other code of the program can run
 * before a call returns.
 */
#include "stores/keychain_key_store.h"

#include "stores/secret_service_lock.h"

#include "compat/keychain.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

const QString service = QStringLiteral("TarnelBrowser");

struct Outcome
{
    bool finished = false;
    // Starts as a failure, so that an outcome nobody filled in can't pass for success.
    QKeychain::Error error = QKeychain::OtherError;
    QString error_text;
    QByteArray data;
};

// Keychain jobs report on the event loop; the store's callers want an answer.
// The job deletes itself when it ends, so one given up on may still end later.
template <typename Job>
Outcome run(Job *job, const QString &entry, std::chrono::milliseconds patience)
{
    // Shared with the handler, which copies the results out here because the job deletes itself
    // after finishing.
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(entry);
    QEventLoop loop;
    // The loop is the connection's context: once run() returns and the loop is gone, a job that
    // ends late no longer calls a handler that refers to it.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, job, &loop] {
        outcome->finished = true;
        outcome->error = job->error();
        outcome->error_text = job->errorString();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome->data = job->binaryData();
        loop.quit();
    });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    // The timer ended the wait, not the job. The text counts whole seconds: 60000 ms reads as 60,
    // 1500 ms as 1.
    if (!outcome->finished) {
        outcome->error = QKeychain::OtherError;
        outcome->error_text = QObject::tr("the keyring did not answer within %1 s")
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count());
    }
    return *outcome;
}

}  // namespace

KeychainKeyStore::KeychainKeyStore(std::chrono::milliseconds patience)
    : KeychainKeyStore(QStringLiteral("password-store-key"), patience)
{
}

KeychainKeyStore::KeychainKeyStore(QString entry, std::chrono::milliseconds patience)
    : entry(std::move(entry))
    , patience(patience)
{
}

KeyStore::Read KeychainKeyStore::read_key()
{
    const Outcome outcome = run(new QKeychain::ReadPasswordJob(service), entry, patience);
    switch (outcome.error) {
    case QKeychain::NoError:
        return {Read::Status::Found, outcome.data, QString()};
    case QKeychain::EntryNotFound: {
        // A locked keyring, or one whose unlock prompt was dismissed, says
        // the same as one without the key.
        QString problem;
        // Absent is answered only when the keyring is known to be unlocked. No answer about the
        // lock counts as Unavailable, so a caller doesn't take a key it can't reach for one that
        // was never made.
        const std::optional<bool> locked = default_keyring_locked(&problem);
        if (!locked)
            return {Read::Status::Unavailable, QByteArray(), problem};
        if (*locked)
            return {Read::Status::Unavailable, QByteArray(), QObject::tr("the keyring is locked")};
        return {Read::Status::Absent, QByteArray(), QString()};
    }
    default:
        return {Read::Status::Unavailable, QByteArray(), outcome.error_text};
    }
}

bool KeychainKeyStore::write_key(const QByteArray &key, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setBinaryData(key);
    const Outcome outcome = run(job, entry, patience);
    if (outcome.error == QKeychain::NoError)
        return true;
    if (error)
        *error = outcome.error_text;
    return false;
}

// An entry that isn't there counts as removed, so removing twice succeeds.
bool KeychainKeyStore::remove_key(QString *error)
{
    const Outcome outcome = run(new QKeychain::DeletePasswordJob(service), entry, patience);
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = outcome.error_text;
    return false;
}
