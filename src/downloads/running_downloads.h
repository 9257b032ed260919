#pragma once

class QWidget;

// What to do with running downloads when their window or list closes.
enum class RunningDownloads { cancel, keep, stay };

// "N downloads are in progress.": "Cancel Them", "Keep Downloading" (when
// they can outlive what closes) or not closing after all.
RunningDownloads ask_about_running_downloads(QWidget *parent, int count, bool can_keep);
