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

// Reads and decodes the file at `path`; a missing or unreadable file gives none.
QStringList read_list_file(const QString &path);

// A domain entry is every line that is not blank, trimmed.
std::vector<QString> domain_entries(const QStringList &lines);

// A rule is every line that is not blank and does not start with "!", trimmed.
std::vector<QString> rule_entries(const QStringList &lines);
