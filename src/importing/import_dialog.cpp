/*
 * Lets the user pick one profile and the kinds of data to import, and fills in what the profiles
 * hold as the counts come in. The constructor lists the profiles and starts a counting thread,
 * which posts a text for each profile it has counted back to the GUI thread, where show_contents
 * puts it in that profile's row. A row number is thus an index into `profiles` as well as into the
 * list. The caller runs the dialog and, once it is accepted, asks chosen and kinds for the answer.
 */
#include "importing/import_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Gives the reason when there are no contents. Otherwise the noun follows the number: 1 and 1200
// give "1 bookmark, 1,200 history entries" in an English locale.
QString contents_text(const std::optional<ProfileContents> &contents, const QString &problem)
{
    if (!contents)
        return QStringLiteral("cannot be read: %1").arg(problem);
    const QLocale locale;
    return QStringLiteral("%1 %2, %3 %4")
        .arg(locale.toString(contents->bookmarks),
             QLatin1String(contents->bookmarks == 1 ? "bookmark" : "bookmarks"),
             locale.toString(contents->history),
             QLatin1String(contents->history == 1 ? "history entry" : "history entries"));
}

}  // namespace

// Expects at least one profile: chosen has nothing to return otherwise. The widgets are made
// without a parent and get the dialog as theirs through the layout.
ImportDialog::ImportDialog(std::vector<BrowserProfile> found, QWidget *parent)
    : QDialog(parent)
    , profile_list(new QListWidget)
    , bookmarks_box(new QCheckBox(QStringLiteral("Bookmarks")))
    , history_box(new QCheckBox(QStringLiteral("History")))
    , import_button(new QPushButton(QStringLiteral("Import")))
    , cancel_button(new QPushButton(QStringLiteral("Cancel")))
    , profiles(std::move(found))
{
    setWindowTitle(QStringLiteral("Import from Another Browser"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the profile to import from:")));
    for (const BrowserProfile &profile : profiles)
        profile_list->addItem(profile.label() + QStringLiteral("\ncounting…"));
    // Selected before the signals are connected. With this row and both boxes checked, the Import
    // button rightly starts enabled.
    profile_list->setCurrentRow(0);
    layout->addWidget(profile_list);
    bookmarks_box->setChecked(true);
    history_box->setChecked(true);
    layout->addWidget(bookmarks_box);
    layout->addWidget(history_box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);
    import_button->setDefault(true);
    resize(520, 360);

    connect(import_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(bookmarks_box, &QCheckBox::toggled, this, &ImportDialog::update_import_button);
    connect(history_box, &QCheckBox::toggled, this, &ImportDialog::update_import_button);
    connect(profile_list, &QListWidget::currentRowChanged, this, &ImportDialog::update_import_button);

    // Counting copies each profile's databases, which can be large: the
    // dialog does not wait for it to end, and a closed dialog stops it
    // after the profile at hand.
    counting = QThread::create([dialog = QPointer<ImportDialog>(this), profiles = profiles] {
        // The thread works on its own copy of the profiles, so it can outlast the dialog. The
        // request to stop is looked at between profiles, never within a count.
        for (std::size_t row = 0; row < profiles.size() && !QThread::currentThread()->isInterruptionRequested(); ++row) {
            QString problem;
            const auto contents = count_profile(profiles[row], &problem);
            // Posted to the application object, which is there even when the dialog is not. The
            // pointer is tested on the GUI thread, where the dialog is also destroyed, so it
            // cannot vanish between the test and the call.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [dialog, row, text = contents_text(contents, problem)] {
                if (dialog)
                    dialog->show_contents(int(row), text);
            }, Qt::QueuedConnection);
        }
    });
    // The thread object has no parent and deletes itself; `counting` then turns null.
    connect(counting, &QThread::finished, counting, &QObject::deleteLater);
    counting->start();
}

ImportDialog::~ImportDialog()
{
    // Null once the counting has ended. The thread is asked to stop but not waited for, so closing
    // the dialog does not hang on a large database.
    if (counting)
        counting->requestInterruption();
}

void ImportDialog::show_contents(int row, const QString &text)
{
    profile_list->item(row)->setText(profiles[std::size_t(row)].label() + QLatin1Char('\n') + text);
}

void ImportDialog::update_import_button()
{
    import_button->setEnabled(profile_list->currentRow() >= 0
                              && (bookmarks_box->isChecked() || history_box->isChecked()));
}

const BrowserProfile &ImportDialog::chosen() const
{
    // The list reports -1 when no row is selected; that falls back to the first profile. The
    // reference is good only while the dialog lives.
    return profiles[std::size_t(std::max(profile_list->currentRow(), 0))];
}

ImportKinds ImportDialog::kinds() const
{
    return {bookmarks_box->isChecked(), history_box->isChecked()};
}
