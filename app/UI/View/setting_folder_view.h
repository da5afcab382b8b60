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
    // lastingTasks outlive the page: the view model's disposal runs there once the page has gone.
    SettingFolderView(std::shared_ptr<SettingFolderViewModel> viewModel, std::function<void()> back,
                      std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent = nullptr);
    ~SettingFolderView() override;

private:
    std::shared_ptr<SettingFolderViewModel> _viewModel;
    std::shared_ptr<BackgroundTasks> _lastingTasks;
    ShowFolderPathText* _path = nullptr;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
