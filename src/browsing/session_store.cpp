#include "browsing/session_store.h"

#include "browsing/tab_history.h"
#include "compat/engine_version.h"
#include "settings/data_locations.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcSessions, "tarnel.browsing.sessions")

namespace {

constexpr quint32 magic = 0x54534553;  // "TSES"
constexpr quint32 format_version = 1;
// Far above any real session; a count past it means a damaged file.
constexpr quint32 most_entries = 100000;

void write_window(QDataStream &out, const WindowState &window)
{
    out << window.geometry << window.state << qint32(window.current) << quint32(window.tabs.size());
    for (const TabState &tab : window.tabs)
        out << tab.url << tab.title << tab.history;
}

// A tab's history comes back only as the engine can take it, and without
// what a page sent with POST, whoever wrote the file.
bool check_histories(WindowState &window, QString *problem)
{
    for (TabState &tab : window.tabs) {
        if (tab.history.isEmpty())
            continue;
        std::optional<QByteArray> checked = storable_tab_history(tab.history, problem);
        if (!checked)
            return false;
        tab.history = std::move(*checked);
    }
    return true;
}

bool read_window(QDataStream &in, WindowState &window)
{
    qint32 current = 0;
    quint32 tabs = 0;
    in >> window.geometry >> window.state >> current >> tabs;
    if (in.status() != QDataStream::Ok || tabs > most_entries)
        return false;
    window.current = current;
    for (quint32 i = 0; i < tabs && in.status() == QDataStream::Ok; ++i) {
        TabState tab;
        in >> tab.url >> tab.title >> tab.history;
        window.tabs.push_back(std::move(tab));
    }
    return in.status() == QDataStream::Ok;
}

}  // namespace

SessionStore::SessionStore(QString path)
    : path(std::move(path))
{
}

std::optional<std::vector<WindowState>> SessionStore::read(QString *problem) const
{
    QFile file(path);
    if (!file.exists())
        return std::vector<WindowState>{};
    // A pipe or a device would block the start for good, or never end.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        *problem = QStringLiteral("the session is not a regular file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 file_magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> file_magic >> version;
    if (in.status() != QDataStream::Ok || file_magic != magic) {
        *problem = QStringLiteral("the file is not a saved session");
        return std::nullopt;
    }
    if (version > format_version) {
        *problem = QStringLiteral("the session was saved by a newer version of the browser");
        return std::nullopt;
    }
    in >> count;
    if (count > most_entries) {
        *problem = QStringLiteral("the session file is damaged");
        return std::nullopt;
    }
    std::vector<WindowState> windows(count);
    for (WindowState &window : windows) {
        if (!read_window(in, window)) {
            *problem = QStringLiteral("the session file is damaged or cut short");
            return std::nullopt;
        }
    }
    // Files from before the engine was recorded came from the oldest engine.
    qint32 writer_engine = 0;
    if (!in.atEnd())
        in >> writer_engine;
    for (WindowState &window : windows) {
        if (writer_engine > engine_chromium_major()) {
            // Each page in a tab's list carries its state in a form of the
            // engine that wrote it, which an older one cannot load: the pages
            // would stay blank. The tabs come back at their addresses.
            qCInfo(lcSessions) << "the session was saved by a newer engine, Chromium" << writer_engine
                               << ": its tabs come back without their back and forward lists";
            for (TabState &tab : window.tabs)
                tab.history.clear();
        }
        if (!check_histories(window, problem))
            return std::nullopt;
    }
    return windows;
}

bool SessionStore::write(const std::vector<WindowState> &windows, QString *problem) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *problem = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_5_15);
    out << magic << format_version << quint32(windows.size());
    for (const WindowState &window : windows)
        write_window(out, window);
    // After the windows, where a browser that does not look for it stops reading.
    out << qint32(engine_chromium_major());
    if (out.status() != QDataStream::Ok || !file.commit()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

bool SessionStore::set_aside(QString *problem) const
{
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        *problem = QStringLiteral("cannot move %1 aside").arg(path);
        return false;
    }
    return true;
}

QString session_file_path()
{
    return QDir(app_data_folder()).filePath(QStringLiteral("session.dat"));
}
