/*
 * Reads and writes whole files and searches a folder tree for a secret in several encodings.
 * Failures come back as values: false, the text "(missing)", or, in the search, a file passed
 * over.
 */
#include "support/files.h"

#include <QDirIterator>
#include <QFile>
#include <QUrl>

namespace testsupport {

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList files_holding(const QString &folder, const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    // The UTF-16 form is in the machine's byte order, two bytes per unit: "ab" gives 4 bytes. An
    // empty secret would match every readable file.
    const QList<QByteArray> forms{
        utf8,
        QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2),
        utf8.toBase64(),
        utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
        utf8.toHex(),
        utf8.toHex().toUpper(),
        QUrl::toPercentEncoding(secret),
        QUrl::toPercentEncoding(secret).toLower(),
    };
    QStringList found;
    // Hidden files are left out unless asked for.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QByteArray &form : forms) {
            if (bytes.contains(form)) {
                found << file.fileName();
                // One form is enough; going on could list the file twice.
                break;
            }
        }
    }
    return found;
}

}  // namespace testsupport
