/*
 * Shows a blocking question about running downloads and turns the pressed button into a
 * RunningDownloads value. It cancels nothing itself; the caller acts on the answer.
 */
#include "downloads/running_downloads.h"

#include <QMessageBox>
#include <QPushButton>

RunningDownloads ask_about_running_downloads(QWidget *parent, int count, bool can_keep)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Downloads in Progress"),
                    count == 1 ? QObject::tr("1 download is in progress.")
                               : QObject::tr("%1 downloads are in progress.").arg(count),
                    QMessageBox::NoButton, parent);
    QPushButton *cancel = box.addButton(QObject::tr("Cancel Them"), QMessageBox::DestructiveRole);
    // Stays null when keeping is impossible, and the code below tests for that.
    QPushButton *keep = can_keep ? box.addButton(QObject::tr("Keep Downloading"), QMessageBox::AcceptRole) : nullptr;
    QPushButton *stay = box.addButton(QObject::tr("Don't Close"), QMessageBox::RejectRole);
    // Enter picks a choice that loses no download, and Escape means not closing.
    box.setDefaultButton(keep ? keep : stay);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == cancel)
        return RunningDownloads::cancel;
    if (keep && box.clickedButton() == keep)
        return RunningDownloads::keep;
    // Whatever is not clearly one of the other buttons counts as staying, so the downloads are
    // left alone.
    return RunningDownloads::stay;
}
