#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "Sync" page: the WebDAV account, what to sync, "Sync Now" and "Stop
// Syncing", which act at once, and how the last sync went.
class SyncView : public QWidget
{
    Q_OBJECT

public:
    explicit SyncView(QWidget *parent = nullptr);

    QLineEdit *const server_field;
    QLineEdit *const user_field;
    QLineEdit *const password_field;
    QLineEdit *const passphrase_field;
    QLineEdit *const machine_field;
    QCheckBox *const bookmarks_box;
    QCheckBox *const history_box;
    QCheckBox *const tabs_box;
    QCheckBox *const logins_box;
    QSpinBox *const history_days_box;
    QPushButton *const sync_now_button;
    QPushButton *const stop_button;
    QLabel *const state_label;

private:
    void sync_now();
    void stop_syncing();
};
