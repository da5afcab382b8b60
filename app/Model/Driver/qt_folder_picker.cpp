#include "Model/Driver/qt_folder_picker.h"

#include <QApplication>
#include <QCoroSignal>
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
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
}
