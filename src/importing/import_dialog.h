#pragma once

#include "importing/browser_profiles.h"
#include "importing/profile_reading.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QThread;

// "Import from Another Browser": the profiles found, each with what it
// holds (counted on a thread of its own as the dialog shows), and what to
// bring over.
class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    ImportDialog(std::vector<BrowserProfile> profiles, QWidget *parent);
    ~ImportDialog() override;

    const BrowserProfile &chosen() const;
    ImportKinds kinds() const;

    QListWidget *const profile_list;
    QCheckBox *const bookmarks_box;
    QCheckBox *const history_box;
    QPushButton *const import_button;
    QPushButton *const cancel_button;

private:
    void show_contents(int row, const QString &text);
    void update_import_button();

    const std::vector<BrowserProfile> profiles;
    QPointer<QThread> counting;  // ends itself
};
