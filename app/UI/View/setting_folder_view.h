#pragma once

#include "UI/State/subscription.h"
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

private:
    std::shared_ptr<SettingFolderViewModel> _viewModel;
    ShowFolderPathText* _path = nullptr;
    BackgroundTasks _tasks {Logger("SettingFolderView")};
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
