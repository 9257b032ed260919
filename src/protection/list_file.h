#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <unordered_set>
#include <vector>

// The two block lists are plain text files supplied from outside the program.
// Reading them never fails: whatever could be read before a problem is kept.

// Decodes the lines of a list file (LF, CR LF or CR ends) up to the first line
// that is not valid UTF-8; that line and everything after it are dropped.
QStringList decode_list_lines(const QByteArray &bytes);

// Limits that keep a damaged or hostile list from taking the machine: bytes
// past the first are not read, and a longer line is skipped.
constexpr qint64 list_byte_limit = 64 * 1024 * 1024;
constexpr int list_line_byte_limit = 64 * 1024;

// "1 line", "2 lines".
QString line_count(int count);

// "only its first 64 MiB of 200 MiB were read", for a file of `size` bytes.
QString list_cut_problem(qint64 size);

// Reads and decodes the file at `path`; a missing or unreadable file gives
// none. Within the limits above: what was left out is said in `problem`.
QStringList read_list_file(const QString &path, QString *problem = nullptr);

// A domain entry is every line that is not blank, trimmed.
std::vector<QString> domain_entries(const QStringList &lines);

// A rule is every line that is not blank and does not start with "!", trimmed.
std::vector<QString> rule_entries(const QStringList &lines);
