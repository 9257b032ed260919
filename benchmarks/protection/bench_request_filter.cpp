// The request filter answers for every request of every page on the GUI
// thread. Measures it against 100,000 rules and 100,000 hosts, side by side
// with a straight pass over the same rules, and the time to read and build
// the lists that every new window pays.
#include "protection/protection_switches.h"
#include "protection/security_manager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Gives the size of both generated lists and also bounds the random pick of a rule for each
// blocked address, so that index stays inside the rules vector.
constexpr int list_size = 100000;

// Host words keep to letters and digits, which every address parser takes.
QString random_word(QRandomGenerator &random, int min_length, int max_length, bool host = false)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-_");
    // The alphabet holds 38 characters. A host word draws from the first 36, which cuts off the
    // hyphen and the underscore at the end, so their place in the string matters.
    const int alphabet = host ? 36 : letters.size();
    QString word;
    // The upper bound of bounded() is exclusive, hence the + 1: lengths 6 and 18 give words of 6
    // to 18 characters.
    const int length = int(random.bounded(min_length, max_length + 1));
    for (int i = 0; i < length; ++i)
        word += letters.at(int(random.bounded(alphabet)));
    return word;
}

struct Fixture
{
    QTemporaryDir folder;
    std::vector<QString> rules;
    std::vector<QString> allowed;
    std::vector<QString> blocked;
    std::vector<QUrl> allowed_requests;
    std::vector<QUrl> blocked_requests;

    Fixture()
    {
        // A fixed seed gives the same lists and addresses in each run, so that timings can be
        // compared between runs.
        QRandomGenerator random(42);
        QByteArray rule_file("! generated rules\n");
        QByteArray host_file;
        for (int i = 0; i < list_size; ++i) {
            // The leading slash makes a rule 7 to 19 characters long.
            const QString rule = QLatin1Char('/') + random_word(random, 6, 18);
            rules.push_back(rule);
            rule_file += rule.toUtf8() + '\n';
            host_file += random_word(random, 6, 14, true).toUtf8() + ".com\n";
        }
        write(QStringLiteral("adblock_rules.txt"), rule_file);
        write(QStringLiteral("malicious_domains.txt"), host_file);
        for (int i = 0; i < 1000; ++i) {
            // The two-argument arg() fills %1 and %2 in one pass, and each later call fills the
            // lowest number left. The generated words hold no percent sign, so they cannot be
            // taken for a place marker.
            const QString address = QStringLiteral("https://www.%1.com/articles/2026/12/%2?id=%3&ref=%4")
                                        .arg(random_word(random, 6, 12, true), random_word(random, 12, 30))
                                        .arg(random.bounded(100000))
                                        .arg(random_word(random, 4, 8));
            allowed.push_back(address);
            // The blocked address is the allowed one with a rule appended, so each pair differs in
            // nothing else. An address ending in "ref=abcd" becomes, say, "ref=abcd/k3x9ab".
            blocked.push_back(address + rules[random.bounded(list_size)]);
            // Parsing happens here, outside the timed loops, because the engine too hands over an
            // address already parsed.
            allowed_requests.emplace_back(allowed.back());
            blocked_requests.emplace_back(blocked.back());
        }
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        // A missing or short list would make the benchmarks measure less work without a sign of
        // it, so a failed write ends the process.
        QFile file(QDir(folder.path()).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
};

Fixture &fixture()
{
    // Built on first use. The benchmarks call this before their timed loops, so generating the
    // lists is not measured.
    static Fixture instance;
    return instance;
}

const SecurityManager &manager()
{
    // The constructor argument completes the fixture first. Statics are destroyed in reverse
    // order, so at exit the manager goes before the temporary folder is removed.
    static const SecurityManager instance(fixture().folder.path());
    return instance;
}

bool straight_pass(const QString &address)
{
    const auto &rules = fixture().rules;
    // The search stops at the first match. An allowed address costs all 100,000 rules, while a
    // blocked one costs on average about half, since its rule was picked at random.
    return std::any_of(rules.begin(), rules.end(),
                       [&](const QString &rule) { return address.contains(rule); });
}

// Address is QString or QUrl. One shared loop and one kind of function pointer give each contender
// the same overhead.
template <typename Address>
void run_over(benchmark::State &state, const std::vector<Address> &addresses,
              bool (*decide)(const Address &), bool expected)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps round, so iteration 1,000 uses address 0 again. The vector must not be
        // empty.
        const bool answer = decide(addresses[i++ % addresses.size()]);
        // Checking the answer keeps a quick but wrong decision from being reported as a good time.
        if (answer != expected)
            state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(answer);
    }
}

bool matcher(const QString &address)
{
    // Takes the address as text, as straight_pass does, so the two are timed over the very same
    // strings.
    return manager().should_block_request(address);
}

// What the interceptor asks: the engine hands it the request's parsed address,
// and the user's switches say which lists apply.
bool matcher_on_request(const QUrl &address)
{
    // The switches are read for each request and so count in its time. The blocked addresses carry
    // ad-block rules, so the expected answer relies on that switch being on.
    const ProtectionSwitches &switches = protection_switches();
    return manager().should_block_request(address, switches.safe_browsing, switches.adblock);
}

void BM_ShouldBlock_Allowed(benchmark::State &state) { run_over(state, fixture().allowed, &matcher, false); }
void BM_ShouldBlock_Blocked(benchmark::State &state) { run_over(state, fixture().blocked, &matcher, true); }
void BM_Interceptor_Allowed(benchmark::State &state) { run_over(state, fixture().allowed_requests, &matcher_on_request, false); }
void BM_Interceptor_Blocked(benchmark::State &state) { run_over(state, fixture().blocked_requests, &matcher_on_request, true); }
void BM_StraightPass_Allowed(benchmark::State &state) { run_over(state, fixture().allowed, &straight_pass, false); }
void BM_StraightPass_Blocked(benchmark::State &state) { run_over(state, fixture().blocked, &straight_pass, true); }

void BM_ReadAndBuildLists(benchmark::State &state)
{
    // Fetched before the loop, so that writing the list files stays out of the time.
    const QString folder = fixture().folder.path();
    for (auto _ : state) {
        // Built and destroyed in each iteration, so the time includes tearing the lists down.
        SecurityManager built(folder);
        benchmark::DoNotOptimize(built.adblock_rules.size());
    }
}

}  // namespace

// Repetitions add mean, median and deviation to the results, which shows how steady the figures
// are.
BENCHMARK(BM_ShouldBlock_Allowed)->Repetitions(5);
BENCHMARK(BM_ShouldBlock_Blocked)->Repetitions(5);
BENCHMARK(BM_Interceptor_Allowed)->Repetitions(5);
BENCHMARK(BM_Interceptor_Blocked)->Repetitions(5);
BENCHMARK(BM_StraightPass_Allowed)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StraightPass_Blocked)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndBuildLists)->Repetitions(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
