#pragma once

#include "Model/DriverInterface/folder_picker_if.h"
#include "Model/UseCaseInterface/select_save_location_usecase_if.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// Picks, tests and stores a save folder for one page. Every pick starts in the folder that
// the page opened with.
class SaveFolderSettingManger {
public:
    SaveFolderSettingManger(std::unique_ptr<SelectSaveLocationUseCaseIF> usecase,
                            std::shared_ptr<FolderPickerIF> picker);

    // The stored folder ("" when unreadable) becomes the start folder.
    QCoro::Task<QString> init();
    // The default folder becomes the start folder.
    QCoro::Task<QString> initWithDefaultPath();
    // The picker; opens again without a start folder when it cannot open in it.
    QCoro::Task<std::optional<QString>> getFolderPath();
    // The pick, remembered; "" when cancelled.
    QCoro::Task<QString> getFolderSetting();
    QCoro::Task<bool> checkFolderPath(QString path);
    // Stores the last pick when it differs from the start folder.
    QCoro::Task<> saveFolderSetting();

    const std::optional<QString>& selectedFolderPath() const { return _selectedFolderPath; }

private:
    std::unique_ptr<SelectSaveLocationUseCaseIF> _usecase;
    std::shared_ptr<FolderPickerIF> _picker;
    QString _initialFolderPath;
    std::optional<QString> _selectedFolderPath = QString();
};
