#pragma once

#include "importing/import_job.h"

#include <functional>

class EnhancedBookmarksManager;
class QWidget;

// Reads a bookmark file (HTML) for an import job.
ImportJob::Read bookmark_file_reader(const QString &path);

// Asks for a file name, writes every bookmark there as HTML, and says how it went.
void export_bookmark_file(const EnhancedBookmarksManager &bookmarks, QWidget *parent);
// Asks for a bookmark file and imports it; `done` runs once the store holds
// what came over.
void import_bookmark_file(QWidget *parent, const std::function<void()> &done);
