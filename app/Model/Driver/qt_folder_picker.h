#pragma once

#include "Model/DriverInterface/folder_picker_if.h"

class QWidget;

// QFileDialog in folder mode, file-system folders only; the process's current folder stays.
class QtFolderPicker final : public FolderPickerIF {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) override;
};
