/*
 * Builds the compiled filter from the list files, or takes it from a cache made from the same
 * contents. load_filter_lists reads every list first, since the cache key is a fingerprint of
 * their bytes; only when read_cache finds no match does it parse, drop disabled rules, compile and
 * call write_cache. The cache holds the key, each list's status and the compiled form, followed by
 * a digest, and the reading and writing functions must agree on that layout. A cache that cannot
 * be used or written costs time but never the result.
 */
#include "protection/filter_lists.h"

#include "protection/filter_list_reader.h"
#include "settings/data_locations.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

Q_LOGGING_CATEGORY(lcFilterLists, "tarnel.protection.filterlists")

namespace {

// Raised whenever what a line means changes, so older compiled forms are
// thrown away.
constexpr int rules_meaning_version = 2;

QString system_list_folder()
{
    return QStringLiteral("/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/"
                          "uBlock0@raymondhill.net/assets/thirdparties/easylist");
}

// A fingerprint of everything the compiled form is made from. BLAKE2b,
// because it reads megabytes several times faster than SHA-256 does.
QByteArray contents_key(const std::vector<ListText> &texts)
{
    // A negative result is failure; 1 only means that the library was started before.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    const auto add = [&state](const QByteArray &bytes) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                  std::size_t(bytes.size()));
    };
    add(QCoreApplication::applicationVersion().toUtf8());
    add(QByteArray::number(rules_meaning_version));
    for (const ListText &text : texts) {
        add(text.path.toUtf8());
        // The problem text is part of the key because the cache stores it: a list that could be
        // read only in part must not share a key with the same bytes read without trouble.
        add(QByteArray::number(text.bytes.size()) + ':' + text.problem.toUtf8());
        add(text.bytes);
    }
    QByteArray key(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(key.data()), std::size_t(key.size()));
    return key;
}

// The cache ends with a BLAKE2b digest of everything before it: a file altered
// or damaged on disk would otherwise quietly block less, or more.
constexpr int digest_size = crypto_generichash_BYTES;

QByteArray digest(const char *data, std::size_t size)
{
    QByteArray sum(digest_size, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(sum.data()), std::size_t(sum.size()),
                       reinterpret_cast<const unsigned char *>(data), size, nullptr, 0);
    return sum;
}

std::optional<FilterListSet> read_cache(const QString &cache_path, const QByteArray &key)
{
    QFile file(cache_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // The whole file's pages, mapped: the compiled form is read from them.
    const uchar *pages = size > digest_size ? file.map(0, size) : nullptr;
    if (!pages) {
        qCWarning(lcFilterLists) << "compiled filter lists in" << cache_path << "cannot be read; reading the lists again";
        return std::nullopt;
    }
    const auto *data = reinterpret_cast<const char *>(pages);
    // The digest takes the last 32 bytes: in a file of 1000 bytes the body is the first 968.
    const qint64 body_size = size - digest_size;
    const QByteArray body = QByteArray::fromRawData(data, int(body_size));
    QDataStream in(body);
    QByteArray stored_key;
    quint32 count = 0;
    quint32 compiled_size = 0;
    in >> stored_key;
    // A different key is the normal case after a list changes, so it gives no warning, and it is
    // tested before the digest, which has to read the whole body.
    if (stored_key != key)
        return std::nullopt;
    if (digest(data, std::size_t(body_size)) != QByteArray::fromRawData(data + body_size, digest_size)) {
        qCWarning(lcFilterLists) << "compiled filter lists in" << cache_path
                                 << "do not match their digest; reading the lists again";
        return std::nullopt;
    }
    in >> count;
    FilterListSet set;
    // The stream's status ends the loop early, so a count larger than the data holds does not keep
    // it running.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        FilterListStatus status;
        qint32 rules = 0;
        qint32 skipped = 0;
        in >> status.path >> rules >> skipped >> status.read_at >> status.problem;
        status.rules = rules;
        status.skipped = skipped;
        set.lists.push_back(status);
    }
    in >> compiled_size;
    const qint64 at = in.device()->pos();
    // The compiled form must fill the body exactly. With a body of 968 bytes and the form starting
    // at 168, only a stored size of 800 is accepted.
    auto filter = compiled_size > 0 && at + compiled_size == body_size
                      ? CompiledFilter::deserialize(data + at, compiled_size)
                      : std::nullopt;
    if (in.status() != QDataStream::Ok || !filter) {
        qCWarning(lcFilterLists) << "compiled filter lists in" << cache_path << "are damaged; reading the lists again";
        return std::nullopt;
    }
    set.filter = std::make_shared<const CompiledFilter>(std::move(*filter));
    set.from_cache = true;
    return set;
}

// QSaveFile writes to a temporary file and replaces the old one at commit, so a failed write
// leaves the earlier cache as it was. Failure is only logged, since the caller already has its
// set.
void write_cache(const QString &cache_path, const QByteArray &key, const FilterListSet &set)
{
    QDir().mkpath(QFileInfo(cache_path).absolutePath());
    QSaveFile file(cache_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcFilterLists) << "cannot keep the compiled filter lists in" << cache_path << file.errorString();
        return;
    }
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // The key goes first so that read_cache can reject an outdated file at once. The fixed-width
    // types here must match those it reads.
    out << key << quint32(set.lists.size());
    for (const FilterListStatus &status : set.lists)
        out << status.path << qint32(status.rules) << qint32(status.skipped) << status.read_at << status.problem;
    const QByteArray compiled = set.filter->serialize();
    out << quint32(compiled.size());
    out.writeRawData(compiled.constData(), compiled.size());
    // Added last, as it covers everything the stream has put in the body.
    body += digest(body.constData(), std::size_t(body.size()));
    if (file.write(body) != body.size() || !file.commit())
        qCWarning(lcFilterLists) << "cannot keep the compiled filter lists in" << cache_path << file.errorString();
}

}  // namespace

QString filter_lists_folder()
{
    return QDir(app_data_folder()).filePath(QStringLiteral("security/filter_lists"));
}

// Lists that are not installed are left out, so the result may be empty.
QStringList system_filter_list_paths()
{
    QStringList paths;
    for (const QString &name : {QStringLiteral("easylist.txt"), QStringLiteral("easyprivacy.txt")}) {
        const QString path = QDir(system_list_folder()).filePath(name);
        if (QFileInfo::exists(path))
            paths << path;
    }
    return paths;
}

// Sorting by name keeps the order, and with it the cache key, the same from one run to the next.
QStringList filter_list_paths()
{
    QStringList paths;
    const QDir folder(filter_lists_folder());
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name))
        paths << folder.filePath(name);
    return paths + system_filter_list_paths();
}

// The cache location may be emptied at any time; the next load then compiles the lists again.
QString filter_cache_path()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("filter_lists.cache"));
}

FilterListSet load_filter_lists(const QStringList &paths, const QString &cache_path, const std::atomic_bool *abandon)
{
    const auto abandoned = [abandon] { return abandon && abandon->load(); };
    // Its filter is null, so callers must look at `abandoned` before using it.
    const FilterListSet stopped{nullptr, {}, false, true};
    std::vector<ListText> texts;
    for (const QString &path : paths) {
        if (abandoned())
            return stopped;
        texts.push_back(read_list_text(path));
    }
    const QByteArray key = contents_key(texts);
    if (auto cached = read_cache(cache_path, key))
        return *cached;

    FilterListSet set;
    ParsedLists parsed;
    for (const ListText &text : texts) {
        FilterListStatus status = parse_list_text(text, parsed, abandon);
        // Parsing that was told to stop returns part of a list without saying so. This test keeps
        // such a part from being compiled and cached as if it were whole.
        if (abandoned())
            return stopped;
        if (!status.problem.isEmpty())
            qCWarning(lcFilterLists) << status.path << status.problem;
        set.lists.push_back(status);
    }
    // Waits until every list is parsed, because a list may turn off rules of one read before it.
    // It goes through the source lines, which point into `texts`.
    parsed.drop_disabled();
    set.filter = std::make_shared<const CompiledFilter>(parsed.rules, parsed.hiding);
    // The last chance to stop: past this point the cache is replaced.
    if (abandoned())
        return stopped;
    write_cache(cache_path, key, set);
    return set;
}
