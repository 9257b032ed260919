/*
 * Turns the engine's error page into an explanation in two steps: a regular expression takes the
 * error code out of the HTML, then the code is looked up in a fixed table of reasons and advice.
 * Certificate codes are recognised by their prefix before the table is searched, and a code
 * without a row gets a general text that quotes it. The results are plain text with the host
 * filled in unescaped, so a caller that puts them into HTML has to escape them.
 */
#include "browsing/load_failure.h"

#include <QRegularExpression>

#include <initializer_list>

namespace {

struct Explanation
{
    // The list only refers to its array, which lasts here because the rows are static; a copy kept
    // from a temporary row would dangle.
    std::initializer_list<const char *> codes;
    const char *reason;  // %1 is the host, %2 the port
    const char *advice;
};

// The first row holding the code wins, so a code belongs in one row only. Markers are filled in
// for the reason alone; a %1 in an advice would be shown as it stands. The texts are read as
// Latin-1.
const Explanation explanations[] = {
    {{"ERR_INTERNET_DISCONNECTED"},
     "This computer is not connected to a network.",
     "Check the network cable or the wireless connection, then try again."},
    {{"ERR_NAME_NOT_RESOLVED", "ERR_NAME_RESOLUTION_FAILED"},
     "The name %1 could not be found.",
     "Check the address for typing mistakes. If it is right, the network's name service may be down."},
    {{"ERR_CONNECTION_REFUSED"},
     "%1 refused the connection.",
     "The site may be down or may not take connections on this port. Try again later."},
    {{"ERR_CONNECTION_TIMED_OUT", "ERR_TIMED_OUT"},
     "%1 took too long to answer.",
     "The site or the network may be busy. Try again in a moment."},
    {{"ERR_CONNECTION_RESET", "ERR_CONNECTION_CLOSED", "ERR_CONNECTION_ABORTED", "ERR_EMPTY_RESPONSE"},
     "The connection to %1 ended before the page arrived.",
     "Try again. If it keeps happening, the site may be having trouble."},
    {{"ERR_ADDRESS_UNREACHABLE", "ERR_NETWORK_CHANGED", "ERR_NETWORK_ACCESS_DENIED"},
     "%1 cannot be reached from this network.",
     "Check the network connection and any firewall, then try again."},
    {{"ERR_PROXY_CONNECTION_FAILED", "ERR_TUNNEL_CONNECTION_FAILED"},
     "The proxy server did not let the connection through.",
     "Check the proxy settings in Preferences, or ask whoever runs the proxy."},
    {{"ERR_UNSAFE_PORT"},
     "The browser does not connect to port %2: it belongs to services other than web pages.",
     "Check the port in the address; web pages are usually on port 80 or 443."},
    {{"ERR_TOO_MANY_REDIRECTS"},
     "%1 sent the page on to other addresses too many times.",
     "Deleting the cookies of this site may help; otherwise the site is misconfigured."},
    {{"ERR_BLOCKED_BY_CLIENT"},
     "The page was blocked: its address is on one of the block lists in use.",
     "If you trust this site, change the block lists in Preferences."},
    {{"ERR_SSL_PROTOCOL_ERROR", "ERR_SSL_VERSION_OR_CIPHER_MISMATCH"},
     "A secure connection to %1 could not be made.",
     "The site may not support secure connections, or something on the network interferes with them."},
    {{"ERR_FILE_NOT_FOUND"}, "The file could not be found.", "Check the path for typing mistakes."},
    {{"ERR_FILE_ACCESS_DENIED", "ERR_ACCESS_DENIED"},
     "The file could not be read: access was denied.",
     "Check the file's permissions."},
};

}  // namespace

QString engine_error_code(const QString &engine_page_html)
{
    // Compiled once and reused. The element's text, apart from white space around it, must be a
    // single ERR_ code.
    static const QRegularExpression code(
        QStringLiteral(R"(class="error-code"[^>]*>\s*(ERR_[A-Z0-9_]+)\s*<)"));
    // A failed match captures a null string, which isEmpty() reports as empty too.
    return code.match(engine_page_html).captured(1);
}

LoadFailure explain_load_failure(const QString &code, const QUrl &address)
{
    const QString host = address.host();
    if (code.isEmpty())
        return {};
    // The whole family shares one text, so ERR_CERT_DATE_INVALID and ERR_CERT_AUTHORITY_INVALID
    // both end here without rows of their own.
    if (code.startsWith(QLatin1String("ERR_CERT_")))
        return {code, QStringLiteral("The certificate of %1 could not be trusted.").arg(host),
                QStringLiteral("The connection may not be private. Try again later, or check the computer's date and time.")};
    for (const Explanation &explanation : explanations) {
        for (const char *known : explanation.codes) {
            if (code == QLatin1String(known)) {
                QString reason = QString::fromLatin1(explanation.reason);
                // A row may use %1, %2 or neither. arg() would fill the lowest marker present,
                // putting the host in place of %2 in the port row, so each marker is replaced by
                // name.
                reason.replace(QLatin1String("%1"), host).replace(QLatin1String("%2"), QString::number(address.port()));
                return {code, reason, QString::fromLatin1(explanation.advice)};
            }
        }
    }
    return {code, QStringLiteral("The engine gave the reason %1.").arg(code),
            QStringLiteral("Try again later.")};
}
