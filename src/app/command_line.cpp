/*
 * Turns the program's arguments into either a start request or a text to print with an exit code.
 * One pass collects the options and hands everything else to address_from_argument, which tries a
 * file first and then the address bar's rules. Help, the version and a wrong option end the pass
 * at once. The request is stored only when the pass reaches its end, so its absence tells the
 * caller not to start.
 */
#include "app/command_line.h"

#include "browsing/address_rules.h"
#include "compat/engine_version.h"
#include "settings/preference_reads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

QUrl address_from_argument(const QString &argument, const QString &working_folder)
{
    // The working folder counts only for a relative argument; an absolute path is taken as it is.
    const QFileInfo file(QDir(working_folder), argument);
    // An existing file wins over the address rules: "notes.txt" opens as a file if the folder has
    // one. Text with "://" is never taken for a file name.
    if (!argument.contains(QLatin1String("://")) && file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    const TypedAddress typed = classify_typed_text(argument);
    if (typed.kind == TypedAddress::Kind::Search)
        return QUrl(search_url(stored_search_engine(), typed.text, stored_custom_search()));
    return QUrl(typed.text);
}

}  // namespace

QString usage_text()
{
    return QStringLiteral("Usage: tarnel-browser [--new-window | --private-window] [--splash-ms=N] [URL or file ...]\n");
}

CommandLine parse_command_line(const QStringList &arguments, const QString &working_folder)
{
    CommandLine result;
    StartRequest request;
    bool options_end = false;
    for (const QString &argument : arguments.mid(1)) {
        // A lone "-" counts as an address, and so does everything after "--": in "-- --help" the
        // second word is an address, not an option.
        if (options_end || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            request.addresses << address_from_argument(argument, working_folder);
        } else if (argument == QLatin1String("--")) {
            options_end = true;
        } else if (argument == QLatin1String("--new-window")) {
            request.new_window = true;
        } else if (argument == QLatin1String("--private-window")) {
            request.private_window = true;
        } else if (argument.startsWith(QLatin1String("--splash-ms="))) {
            bool number = false;
            // An empty value or one such as "2s" leaves `number` false and is refused, like a
            // number out of range; 0 and 10000 themselves are accepted.
            const int splash_ms = argument.mid(int(std::strlen("--splash-ms="))).toInt(&number);
            if (!number || splash_ms < 0 || splash_ms > 10000) {
                // Wrong options end with exit code 2, while help and the version keep the default
                // of 0.
                result.exit_code = 2;
                result.error = QStringLiteral("tarnel-browser: --splash-ms takes milliseconds from 0 to 10000\n")
                    + usage_text();
                return result;
            }
            result.splash_ms = splash_ms;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.output = usage_text()
                + QStringLiteral("\n  --new-window      open the addresses in a new window\n"
                                 "  --private-window  open the addresses in a new private window\n"
                                 "  --splash-ms=N     show the splash screen for N milliseconds (2000)\n"
                                 "  --help            show this text\n"
                                 "  --version         show the version\n");
            return result;
        } else if (argument == QLatin1String("--version")) {
            result.output = QStringLiteral("%1 %2\n%3\n").arg(QCoreApplication::applicationName(),
                                                              QCoreApplication::applicationVersion(),
                                                              engine_version_text());
            return result;
        } else {
            result.exit_code = 2;
            result.error = QStringLiteral("tarnel-browser: unknown option %1\n").arg(argument) + usage_text();
            return result;
        }
    }
    // Only now does the result carry a request: "page.html --help" returned earlier, and the
    // address it had collected was dropped.
    result.request = request;
    return result;
}
