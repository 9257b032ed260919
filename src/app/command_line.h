#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

// What a start of the program asks for on its command line:
//   tarnel-browser [--new-window | --private-window] [--splash-ms=N] [URL or file ...]
struct StartRequest
{
    bool new_window = false;
    bool private_window = false;
    QList<QUrl> addresses;
};

struct CommandLine
{
    std::optional<StartRequest> request;  // absent: the program ends at once
    // How long the splash screen shows before the first windows do.
    int splash_ms = 2000;
    int exit_code = 0;
    QString output;  // --help and --version, for standard output
    QString error;   // for standard error
};

// Reads the program's arguments (the program's name first). A file that
// exists becomes a file:// address, found from `working_folder`; any other
// text goes through the address bar's rules, searches included.
CommandLine parse_command_line(const QStringList &arguments, const QString &working_folder);

QString usage_text();
