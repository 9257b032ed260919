// The filter lists as people use them: EasyList and EasyPrivacy from the
// system's content-blocker package, against 60,000 generated requests, half
// of ordinary sites' sub-resources and half built from the lists' own rules,
// in page loads of 30 requests each (a page's requests come together, as
// they do in a browser), the page loads in random order.
// Reports the interceptor's whole question per request (the plain lists, empty
// as most users have them, then the filter lists; median and 99th percentile,
// each request timed alone), building the filter from text,
// loading its cached form, and the memory the compiled lists take; and the
// style sheets of element hiding worked out for 10,000 host names (the
// requests' own and the sites the lists' element hiding names).
#include "protection/compiled_filter.h"
#include "protection/enhanced_url_interceptor.h"
#include "protection/filter_list_reader.h"
#include "protection/filter_lists.h"
#include "protection/request_kind.h"
#include "protection/security_manager.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Both generators change the page after this many requests, and the shuffle cuts at the same
// places. Their counts of 30,000 are multiples of it, so no cut mixes two pages.
constexpr int page_load = 30;

using Type = QWebEngineUrlRequestInfo::ResourceType;

// A request in the engine's own terms, before it is turned into the filter's form: the address
// asked for, what it is wanted as, and the page that asks.
struct Request
{
    QUrl url;
    Type type;
    QUrl page;
};

QString word(QRandomGenerator &random, int length)
{
    QString text;
    // Letters alone, so a generated word cannot bring in a character that has a meaning in an
    // address or in a rule.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('a' + random.bounded(26)));
    return text;
}

Type random_type(QRandomGenerator &random)
{
    static const Type types[] = {QWebEngineUrlRequestInfo::ResourceTypeScript, QWebEngineUrlRequestInfo::ResourceTypeImage,
                                 QWebEngineUrlRequestInfo::ResourceTypeStylesheet, QWebEngineUrlRequestInfo::ResourceTypeXhr,
                                 QWebEngineUrlRequestInfo::ResourceTypeSubFrame, QWebEngineUrlRequestInfo::ResourceTypeFontResource,
                                 QWebEngineUrlRequestInfo::ResourceTypeMedia, QWebEngineUrlRequestInfo::ResourceTypeSubResource};
    // Each listed type is equally likely. The bound comes from the array itself, so types can be
    // added without touching this line.
    return types[random.bounded(int(std::size(types)))];
}

// Sub-resources as ordinary sites load them, from the site, its CDN and
// the usual shared hosts.
void add_ordinary(std::vector<Request> &requests, QRandomGenerator &random, int count)
{
    const QStringList tlds = {"com", "org", "net", "de", "co.uk", "fr", "io"};
    const QStringList shared = {"fonts.gstatic.com", "ajax.googleapis.com", "cdnjs.cloudflare.com",
                                "upload.wikimedia.org", "i.imgur.com", "unpkg.com"};
    std::vector<QString> sites;
    // Names have 4 to 11 letters, because the upper bound is exclusive.
    for (int i = 0; i < 400; ++i)
        sites.push_back(word(random, int(random.bounded(4, 12))) + QLatin1Char('.') + tlds.at(int(random.bounded(tlds.size()))));
    QString site;
    for (int i = 0; i < count; ++i) {
        // One site serves 30 requests in a row, which makes 1,000 page loads out of 30,000
        // requests. With 400 sites to draw from, sites come back, as they do in real browsing.
        if (i % page_load == 0)
            site = sites[random.bounded(int(sites.size()))];
        // Values 0 to 4 give the page's own host, 5 to 7 its static host, and 8 and 9 a shared
        // one: 50, 30 and 20 percent.
        const int where = int(random.bounded(10));
        const QString host = where < 5 ? QStringLiteral("www.") + site
            : where < 8                ? QStringLiteral("static.") + site
                                       : shared.at(int(random.bounded(shared.size())));
        const Type type = random_type(random);
        // The path takes the shape usual for its type. Frames, fonts, media and other
        // sub-resources share the last form.
        const QString path = type == QWebEngineUrlRequestInfo::ResourceTypeScript ? QStringLiteral("/assets/js/%1.%2.js").arg(word(random, 6), word(random, 8))
            : type == QWebEngineUrlRequestInfo::ResourceTypeImage ? QStringLiteral("/images/%1/%2-%3.jpg").arg(word(random, 5), word(random, 7)).arg(random.bounded(2000))
            : type == QWebEngineUrlRequestInfo::ResourceTypeStylesheet ? QStringLiteral("/css/%1.min.css").arg(word(random, 6))
            : type == QWebEngineUrlRequestInfo::ResourceTypeXhr ? QStringLiteral("/api/v2/%1?id=%2&lang=en").arg(word(random, 6)).arg(random.bounded(100000))
            : QStringLiteral("/%1/%2/%3").arg(word(random, 4), word(random, 9)).arg(random.bounded(500));
        requests.push_back({QUrl(QStringLiteral("https://") + host + path), type, QUrl(QStringLiteral("https://www.") + site + QLatin1Char('/'))});
    }
}

// Addresses that the rules of the lists name, so that the blocking path
// and its exceptions are exercised as often as the allowing one.
void add_from_rules(std::vector<Request> &requests, QRandomGenerator &random, const std::vector<QString> &lines, int count)
{
    std::vector<QString> patterns;
    for (const QString &line : lines) {
        // The test for a hash drops the element hiding rules, which name no address, together with
        // any address rule that contains one.
        if (line.isEmpty() || line.startsWith(QLatin1Char('!')) || line.contains(QLatin1Char('#')))
            continue;
        // Options after the first dollar sign are cut off: "||ads.example^$script" leaves
        // "||ads.example^". The request's type is drawn at random later, so it need not be one the
        // rule covers.
        QString pattern = line.section(QLatin1Char('$'), 0, 0);
        // An exception loses its mark and becomes an ordinary pattern, so addresses that the lists
        // allow again are among the requests.
        if (pattern.startsWith(QLatin1String("@@")))
            pattern.remove(0, 2);
        // A pattern between two slashes is how the lists write a regular expression, which cannot
        // be made into an address by replacing characters, so it is left out. A plain path such as
        // "/ads/" has the same form and is left out too, while "/ads.js" is kept.
        if (!pattern.isEmpty() && !pattern.startsWith(QLatin1Char('/')))
            patterns.push_back(pattern);
        else if (pattern.size() > 1 && !pattern.endsWith(QLatin1Char('/')))
            patterns.push_back(pattern);
    }
    QUrl page;
    for (int i = 0; i < count; ++i) {
        if (i % page_load == 0)
            page = QUrl(QStringLiteral("https://www.%1.org/").arg(word(random, 6)));
        // At least one usable pattern must have been kept, or there is nothing to pick from.
        QString pattern = patterns[random.bounded(int(patterns.size()))];
        pattern.replace(QLatin1Char('*'), word(random, 3)).replace(QLatin1Char('^'), QLatin1Char('/'));
        QString url;
        // The double bar must be tested first, since such a pattern also starts with a single one.
        // It marks a host, so only the scheme is missing; a single bar marks the start of the
        // whole address. Anything else may match anywhere and goes into the path of a made-up
        // host.
        if (pattern.startsWith(QLatin1String("||")))
            url = QStringLiteral("https://") + pattern.mid(2);
        else if (pattern.startsWith(QLatin1Char('|')))
            url = pattern.mid(1);
        else
            url = QStringLiteral("https://www.%1.com/%2").arg(word(random, 7), pattern);
        // Removes a bar at the end of a pattern, which anchors the rule to the end of the address
        // and is not part of it.
        url.remove(QLatin1Char('|'));
        if (!url.contains(QLatin1String("://")))
            url = QStringLiteral("https://") + url;
        requests.push_back({QUrl(url), random_type(random), page});
    }
}

// Everything the benchmarks share, set up once. Members are initialised in the order written, and
// both the manager and the cache path use the temporary folder, so it has to stay above them.
struct Lists
{
    QStringList paths = system_filter_list_paths();
    QTemporaryDir cache_folder;
    // The plain lists are empty, as they are for most users.
    SecurityManager manager{cache_folder.path()};
    // The temporary folder starts empty, so the first load cannot find an earlier cache and the
    // user's own is left alone.
    QString cache = cache_folder.filePath(QStringLiteral("filter_lists.cache"));
    // Stays null when the lists are not installed. Benchmarks that use the filter test for this
    // first.
    std::shared_ptr<const CompiledFilter> filter;
    std::vector<Request> requests;
    std::vector<QString> hiding_sites;  // named by the lists' element hiding

    Lists()
    {
        // Returning here leaves the requests and hiding sites empty as well as the filter null.
        if (paths.size() < 2) {
            std::fprintf(stderr, "EasyList and EasyPrivacy are not installed (Debian package "
                                 "webext-ublock-origin-firefox): the filter-list benchmarks are skipped\n");
            return;
        }
        filter = load_filter_lists(paths, cache).filter;
        std::vector<QString> lines;
        for (const QString &path : paths) {
            // The text is read a second time because the requests and the site names are made from
            // the raw lines, not from the compiled filter.
            const ListText text = read_list_text(path);
            for (const QByteArray &line : text.bytes.split('\n')) {
                lines.push_back(QString::fromUtf8(line.trimmed()));
                // Without the mark the index is -1, which the clamp to 0 turns into an empty left
                // part and so into no sites. A generic rule such as "##.ad" has its mark at 0 and
                // ends the same way.
                const int mark = lines.back().indexOf(QLatin1String("##"));
                for (const QString &site : lines.back().left(std::max(mark, 0)).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    if (!site.startsWith(QLatin1Char('~')) && !site.endsWith(QLatin1Char('*')))
                        hiding_sites.push_back(QStringLiteral("www.") + site);
                }
            }
        }
        // A fixed seed keeps the requests and their order equal between runs with the same lists.
        QRandomGenerator random(15);
        add_ordinary(requests, random, 30000);
        add_from_rules(requests, random, lines, 30000);
        std::vector<std::vector<Request>> loads;
        // Cuts the 60,000 requests into 2,000 page loads. The min() keeps the last cut inside the
        // vector should the total stop being a multiple of 30.
        for (std::size_t i = 0; i < requests.size(); i += page_load)
            loads.emplace_back(requests.begin() + long(i), requests.begin() + long(std::min(i + page_load, requests.size())));
        // Whole page loads are shuffled, not single requests: both halves get mixed while the
        // requests of one page stay next to each other.
        std::shuffle(loads.begin(), loads.end(), random);
        // The loads hold copies, so the vector can be emptied and refilled in the new order.
        requests.clear();
        for (const auto &load : loads)
            requests.insert(requests.end(), load.begin(), load.end());
    }
};

Lists &lists()
{
    // Each benchmark calls this before its timed loop, so the long set-up falls outside the
    // measured time, whichever of them runs first.
    static Lists instance;
    return instance;
}

bool ask(const Lists &shared, const Request &request)
{
    // Manager and filter are passed together, so one call covers the plain lists as well as the
    // filter lists.
    return is_request_blocked(&shared.manager, shared.filter.get(), request.url, request.type, request.page, QUrl());
}

// Each request timed alone, as the interceptor answers one at a time.
void BM_FilterLists_PerRequest(benchmark::State &state)
{
    const Lists &shared = lists();
    if (!shared.filter) {
        state.SkipWithError("EasyList and EasyPrivacy are not installed");
        return;
    }
    std::vector<double> nanoseconds;
    // Reserved up front, and clear() keeps the capacity, so storing a sample does not reallocate
    // during the passes.
    nanoseconds.reserve(shared.requests.size());
    std::size_t blocked = 0;
    for (auto _ : state) {
        // Starting afresh in each pass means that the counters below describe the last pass alone,
        // while the benchmark's own time covers all of them.
        nanoseconds.clear();
        blocked = 0;
        for (const Request &request : shared.requests) {
            // Only the question lies between the two clock readings; counting and storing the
            // answer come after. The cost of reading the clock remains in each sample.
            const auto start = std::chrono::steady_clock::now();
            const bool answer = ask(shared, request);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(answer);
            blocked += answer;
            nanoseconds.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
        }
    }
    // The percentiles are read by position, so the samples must be in order first.
    std::sort(nanoseconds.begin(), nanoseconds.end());
    state.counters["requests"] = double(nanoseconds.size());
    state.counters["blocked"] = double(blocked);
    state.counters["median_us"] = nanoseconds[nanoseconds.size() / 2] / 1000;
    // With 60,000 samples this is index 59,400, which leaves 599 above it. Multiplying before
    // dividing keeps the integer arithmetic exact enough, and the division by 1000 turns
    // nanoseconds into microseconds.
    state.counters["p99_us"] = nanoseconds[nanoseconds.size() * 99 / 100] / 1000;
    state.counters["max_us"] = nanoseconds.back() / 1000;
}

// The two halves of the question, each over all requests: turning the
// engine's address into the filter's form, and deciding.
void BM_FilterLists_MakeRequest(benchmark::State &state)
{
    const Lists &shared = lists();
    for (auto _ : state) {
        for (const Request &request : shared.requests)
            benchmark::DoNotOptimize(make_filter_request(request.url, filter_type_of(request.type, request.url), request.page));
    }
    // One iteration handles the whole set, so the item count turns the result into requests per
    // second.
    state.SetItemsProcessed(std::int64_t(state.iterations() * shared.requests.size()));
}

void BM_FilterLists_DecideOnly(benchmark::State &state)
{
    const Lists &shared = lists();
    if (!shared.filter) {
        state.SkipWithError("EasyList and EasyPrivacy are not installed");
        return;
    }
    // Converted ahead of the loop, so that the time holds the decisions alone. Together with the
    // benchmark above, this splits the full question into its two parts.
    std::vector<FilterRequest> made;
    for (const Request &request : shared.requests)
        made.push_back(make_filter_request(request.url, filter_type_of(request.type, request.url), request.page));
    for (auto _ : state) {
        for (const FilterRequest &request : made)
            benchmark::DoNotOptimize(shared.filter->should_block(request));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * made.size()));
}

void BM_FilterLists_BuildFromText(benchmark::State &state)
{
    Lists &shared = lists();
    if (!shared.filter) {
        state.SkipWithError("EasyList and EasyPrivacy are not installed");
        return;
    }
    for (auto _ : state) {
        // Without the cache file the lists have to be compiled from their text. The removal is
        // inside the timed loop and counts in the result.
        QFile::remove(shared.cache);
        const FilterListSet set = load_filter_lists(shared.paths, shared.cache);
        // Guards the measurement: a filter taken from the cache would be far less work under the
        // wrong name.
        if (set.from_cache)
            state.SkipWithError("read from the cache");
        state.counters["rules"] = double(set.filter->rule_count());
        state.counters["compiled_MB"] = double(set.filter->memory_use()) / (1024 * 1024);
    }
}

void BM_FilterLists_LoadCached(benchmark::State &state)
{
    Lists &shared = lists();
    if (!shared.filter) {
        state.SkipWithError("EasyList and EasyPrivacy are not installed");
        return;
    }
    // An untimed load first, so that the cache exists whichever benchmarks ran before or were
    // filtered out.
    load_filter_lists(shared.paths, shared.cache);
    for (auto _ : state) {
        // The loaded set is destroyed at the end of each iteration, so freeing it is part of the
        // time.
        const FilterListSet set = load_filter_lists(shared.paths, shared.cache);
        if (!set.from_cache)
            state.SkipWithError("not read from the cache");
    }
    // Every byte the loaded filter holds on the heap.
    const FilterListSet held = load_filter_lists(shared.paths, shared.cache);
    state.counters["compiled_MB"] = double(held.filter->memory_use()) / (1024 * 1024);
}

// The style sheets of one frame: what a page's navigation waits for. Half the
// hosts are sites the lists name, half the requests' own.
void BM_ElementHiding_StyleForHost(benchmark::State &state)
{
    const Lists &shared = lists();
    if (!shared.filter) {
        state.SkipWithError("EasyList and EasyPrivacy are not installed");
        return;
    }
    QRandomGenerator random(7);
    std::vector<QUrl> pages;
    // Each round adds two pages, one of each kind, which makes 10,000 in alternating order. Both
    // source vectors must have entries.
    for (int i = 0; i < 5000; ++i) {
        pages.push_back(QUrl(QStringLiteral("https://") + shared.hiding_sites[random.bounded(int(shared.hiding_sites.size()))] + QLatin1Char('/')));
        // Only the scheme and host are kept, since the question is about the site and not the
        // single resource.
        pages.push_back(shared.requests[random.bounded(int(shared.requests.size()))].url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery));
    }
    // Host names are converted beforehand so that this is not timed. Entry i belongs to page i,
    // and the loop below relies on that.
    std::vector<std::string> hosts;
    for (const QUrl &page : pages)
        hosts.push_back(page.host().toStdString());
    std::vector<double> nanoseconds;
    std::size_t site_sheets = 0;
    for (auto _ : state) {
        nanoseconds.clear();
        site_sheets = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const HidingStyle style = shared.filter->hiding_style(pages[i], hosts[i]);
            const auto end = std::chrono::steady_clock::now();
            // Counts the hosts that get rules of their own besides the generic sheet.
            site_sheets += !style.site_sheet.empty();
            benchmark::DoNotOptimize(style);
            nanoseconds.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
        }
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    state.counters["hosts"] = double(nanoseconds.size());
    state.counters["with_own_sheet"] = double(site_sheets);
    state.counters["selectors"] = double(shared.filter->element_hiding().selector_count());
    state.counters["generic_sheet_KB"] = double(shared.filter->element_hiding().generic_sheet().size()) / 1024;
    // Dividing nanoseconds by 1e6 gives milliseconds. With 10,000 samples the median is at index
    // 5,000 and the 99th percentile at 9,900.
    state.counters["median_ms"] = nanoseconds[nanoseconds.size() / 2] / 1e6;
    state.counters["p99_ms"] = nanoseconds[nanoseconds.size() * 99 / 100] / 1e6;
}

}  // namespace

// The iteration count is fixed because one pass already covers thousands of hosts or requests,
// enough for the percentiles, and the library would otherwise choose the number itself.
BENCHMARK(BM_ElementHiding_StyleForHost)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLists_PerRequest)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLists_MakeRequest)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLists_DecideOnly)->Iterations(3)->Unit(benchmark::kMillisecond);
// Three repetitions of five builds give 15 compilations, and the spread between repetitions shows
// how far the time can be relied on.
BENCHMARK(BM_FilterLists_BuildFromText)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLists_LoadCached)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);
