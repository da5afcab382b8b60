#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The system's folder picker, modal to the application's window.
class FolderPickerIF {
public:
    virtual ~FolderPickerIF() = default;

    // The chosen folder, or none when the user cancels. Fails when the dialog cannot open
    // in the start folder (for example one that no longer exists); "" opens it anywhere.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) = 0;
};
