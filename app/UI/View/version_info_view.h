#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/version_info_view_manager.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

// Product name, version, the legal documents and, when the application manager reports
// one, the newer version with its update link.
class VersionInfoView : public QWidget {
    Q_OBJECT
public:
    // lastingTasks outlive the screen: the manager's disposal runs there once the screen has gone.
    VersionInfoView(std::shared_ptr<VersionInfoViewManager> manager, std::function<void()> back,
                    std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent = nullptr);
    ~VersionInfoView() override;

private:
    std::shared_ptr<VersionInfoViewManager> _manager;
    std::shared_ptr<BackgroundTasks> _lastingTasks;
    QWidget* _update = nullptr;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
