#include "stores/keychain_key_store.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>

namespace {

const QString service = QStringLiteral("TarnelBrowser");
const QString key_name = QStringLiteral("password-store-key");

// Keychain jobs report on the event loop; the store's callers want an answer.
void run(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key_name);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

}  // namespace

KeyStore::Read KeychainKeyStore::read_key()
{
    QKeychain::ReadPasswordJob job(service);
    run(job);
    switch (job.error()) {
    case QKeychain::NoError:
        return {Read::Status::Found, job.binaryData(), QString()};
    case QKeychain::EntryNotFound:
        return {Read::Status::Absent, QByteArray(), QString()};
    default:
        return {Read::Status::Unavailable, QByteArray(), job.errorString()};
    }
}

bool KeychainKeyStore::write_key(const QByteArray &key, QString *error)
{
    QKeychain::WritePasswordJob job(service);
    job.setBinaryData(key);
    run(job);
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}
