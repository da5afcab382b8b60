#pragma once

#include "UI/ViewModel/setting_folder_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>

class ShowFolderPathText;

// The save-folder settings page.
class SettingFolderView : public QWidget {
    Q_OBJECT
public:
    SettingFolderView(std::shared_ptr<SettingFolderViewModel> viewModel, std::function<void()> back,
                      QWidget* parent = nullptr);
    ~SettingFolderView() override;

private:
    std::shared_ptr<SettingFolderViewModel> _viewModel;
    ShowFolderPathText* _path = nullptr;
    int _listener = 0;
    BackgroundTasks _tasks {Logger("SettingFolderView")};
};
