#pragma once

#include <QDialog>

class QCheckBox;
class FilterListsView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "Browser Settings": starts from the stored values and writes every one of
// them back when saved, nothing when cancelled.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent);

    // Writes every key, changed or not; the theme in lower case.
    void save_to_stores() const;

    QTabWidget *const tabs;
    QLineEdit *const download_path_field;
    QPushButton *const browse_button;
    QCheckBox *const download_ask_box;
    QCheckBox *const download_notifications_box;
    QLineEdit *const home_page_field;
    QComboBox *const search_engine_box;
    QLineEdit *const custom_search_field;
    QCheckBox *const adblock_box;
    QCheckBox *const safe_browsing_box;
    QComboBox *const cookies_policy_box;
    QComboBox *const theme_box;
    // The browser's own: "Open the home page" or "Restore the last session".
    QComboBox *const on_start_box;
    // Tabs: minutes unseen before a tab is frozen or put to sleep (0 = never).
    QSpinBox *const freeze_minutes_box;
    QSpinBox *const sleep_minutes_box;
    QCheckBox *const sleep_under_pressure_box;
    // The browser's own: the filter lists in use.
    FilterListsView *const filter_lists_view;
    // The browser's own: what sites were allowed or refused, to be removed.
    QPushButton *const site_permissions_button;
    QPushButton *const save_button;
    QPushButton *const cancel_button;

signals:
    void browseRequested(QLineEdit *download_path_field);

private:
    QWidget *general_tab();
    QWidget *privacy_tab();
    QWidget *appearance_tab();
    static QLabel *filter_lists_note();
    void load_from_stores();
};
