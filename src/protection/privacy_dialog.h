#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// "Privacy & Security": clearing the ordinary browsing data, and the two
// privacy switches. The main window acts on its requests.
class PrivacyDialog : public QDialog
{
    Q_OBJECT

public:
    PrivacyDialog(bool do_not_track, bool https_only, QWidget *parent);

    QCheckBox *const history_box;
    QCheckBox *const cookies_box;
    QCheckBox *const cache_box;
    QPushButton *const clear_button;
    QCheckBox *const do_not_track_box;
    QCheckBox *const https_only_box;
    QPushButton *const save_button;
    QPushButton *const close_button;

signals:
    void clearRequested(bool history, bool cookies, bool cache);
    void saveRequested(bool do_not_track, bool https_only);
};
