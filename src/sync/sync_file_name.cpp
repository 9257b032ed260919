/*
 * Turns a change file's type, machine and number into its name on the server and back. The two
 * directions must stay in step, or machines would ignore files they wrote themselves.
 */
#include "sync/sync_file_name.h"

#include <QRegularExpression>

// Sequence 42 becomes "0000000042", so names of one machine and type sort by number.
QString SyncFileName::text() const
{
    return QStringLiteral("%1-%2-%3.tsync")
        .arg(type == Type::log ? QStringLiteral("log") : QStringLiteral("snap"), machine)
        .arg(sequence, 10, 10, QLatin1Char('0'));
}

// Gives nothing for any other name, such as the key file's, which is how callers pass over it.
std::optional<SyncFileName> parse_sync_file_name(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^(log|snap)-([0-9a-f]{16})-([0-9]{10})\\.tsync$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return SyncFileName{match.captured(1) == QLatin1String("log") ? SyncFileName::Type::log
                                                                  : SyncFileName::Type::snapshot,
                        match.captured(2), match.captured(3).toLongLong()};
}
