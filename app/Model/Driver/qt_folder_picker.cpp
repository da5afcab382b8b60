#include "Model/Driver/qt_folder_picker.h"

#include "Utility/async_event.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <stdexcept>

QCoro::Task<std::optional<QString>> QtFolderPicker::pickFolder(QString startFolder)
{
    if (!startFolder.isEmpty() && !QDir(startFolder).exists())
        throw std::runtime_error("The start folder does not exist: " + startFolder.toStdString());
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QString(), startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::ApplicationModal);
    // The answer is taken as the dialog closes, and its going ends the wait too: a dialog
    // closed and deleted at once (the exit closes the dialogs still open) drops any answer
    // queued to it.
    AsyncEvent closed;
    std::optional<QString> picked;
    QObject::connect(dialog, &QDialog::finished, &closed, [&picked, &closed, dialog](int result) {
        if (result == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
            picked = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
        closed.set();
    });
    QObject::connect(dialog, &QObject::destroyed, &closed, [&closed] { closed.set(); });
    dialog->open();
    co_await closed.wait();
    co_return picked;
}
