#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/setting_view_manager.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class SwitchButton;

// The settings page: the options as rows, stored and applied when the page is left by the
// back button, the save-location row or the version row.
class SettingView : public QWidget {
    Q_OBJECT
public:
    // lastingTasks outlive the page: the manager's disposal runs there once the page has gone.
    SettingView(std::shared_ptr<SettingViewManager> manager, std::function<void()> back,
                std::function<void()> openSaveLocation, std::function<void()> openVersionInfo,
                std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent = nullptr);
    ~SettingView() override;

private:
    void show(const AppOption& values);
    void leave(SettingViewManager::Exit exit, const std::function<void()>& next);
    QWidget* row(int height, QLayout* content);

    std::shared_ptr<SettingViewManager> _manager;
    std::shared_ptr<BackgroundTasks> _lastingTasks;
    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    SwitchButton* _usageSurvey = nullptr;
    SwitchButton* _shareOnConnect = nullptr;
    SwitchButton* _keepRunning = nullptr;
    SwitchButton* _showHistory = nullptr;
    QWidget* _saveLocationRow = nullptr;
    QComboBox* _band = nullptr;
    // Last, so each listener ends before the members it uses.
    Subscription _valuesListener;
    Subscription _stateListener;
};
