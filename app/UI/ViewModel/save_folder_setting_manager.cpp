/*
 * Handles choosing a save folder in two steps. init, or initWithDefaultPath, loads a starting
 * folder that serves both as the picker's opening location and as the value to compare against.
 * getFolderSetting records what the user picked, and saveFolderSetting writes it only when it
 * differs from that starting folder. One of the init methods must complete before the others, or
 * both the opening folder and the comparison lack a loaded value.
 */
#include "UI/ViewModel/save_folder_setting_manager.h"

SaveFolderSettingManger::SaveFolderSettingManger(std::unique_ptr<SelectSaveLocationUseCaseIF> usecase,
                                                 std::shared_ptr<FolderPickerIF> picker)
    : _usecase(std::move(usecase)), _picker(std::move(picker))
{
}

QCoro::Task<QString> SaveFolderSettingManger::init()
{
    const QString stored = co_await _usecase->getFolderPath();
    _initialFolderPath = stored;
    co_return stored;
}

QCoro::Task<QString> SaveFolderSettingManger::initWithDefaultPath()
{
    const QString folder = co_await _usecase->getAppDefaultFolderPath();
    _initialFolderPath = folder;
    co_return folder;
}

QCoro::Task<std::optional<QString>> SaveFolderSettingManger::getFolderPath()
{
    bool opened = false;
    std::optional<QString> picked;
    // If the first picker call throws a std::exception, the picker is opened again with no
    // starting folder. An exception from that second call propagates to the caller.
    try {
        auto first = co_await _picker->pickFolder(_initialFolderPath);
        picked = std::move(first);
        opened = true;
    } catch (const std::exception&) {
    }
    // A cancelled pick still counts as opened and returns nullopt without a retry.
    if (opened)
        co_return picked;
    auto second = co_await _picker->pickFolder(QString());
    co_return second;
}

QCoro::Task<QString> SaveFolderSettingManger::getFolderSetting()
{
    const std::optional<QString> picked = co_await getFolderPath();
    // A cancelled pick stores nullopt, dropping any earlier pick, so a later save writes nothing.
    _selectedFolderPath = picked;
    co_return picked.value_or(QString());
}

QCoro::Task<bool> SaveFolderSettingManger::checkFolderPath(QString path)
{
    const bool valid = co_await _usecase->checkValidFolderPath(std::move(path));
    co_return valid;
}

QCoro::Task<> SaveFolderSettingManger::saveFolderSetting()
{
    // Writes only when a folder was picked and it differs from the one loaded by init.
    if (_selectedFolderPath && *_selectedFolderPath != _initialFolderPath)
        co_await _usecase->setFolderPath(*_selectedFolderPath);
}
