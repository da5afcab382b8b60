#pragma once

#include "Model/UseCaseInterface/orlm_usecase_if.h"
#include "UI/State/state_notifier.h"
#include "Utility/background_tasks.h"

#include <functional>
#include <memory>

// The version screen: one update check per opening, and the update when one exists.
class VersionInfoViewManager {
public:
    explicit VersionInfoViewManager(std::function<std::unique_ptr<OrlmUsecaseIF>()> makeUsecase);

    // True once the application manager reported a newer version.
    StateNotifier<bool>& isNewerVersion() { return _newer; }

    QCoro::Task<bool> checkLatestVersion(AppLocale locale);
    // Starts the check once; its answer is published unless the screen was left first.
    void start(AppLocale locale);
    void openUpdateApp();
    // Leaving: a check still running is stopped and its answer dropped. Once is enough.
    void dispose();
    bool isDisposed() const { return _disposed; }
    // The screen's owner awaits it before letting this manager go.
    QCoro::Task<> waitForPending();

private:
    QCoro::Task<> runCheck(AppLocale locale);

    std::function<std::unique_ptr<OrlmUsecaseIF>()> _makeUsecase;
    std::shared_ptr<OrlmUsecaseIF> _usecase;
    StateNotifier<bool> _newer{false};
    bool _checked = false;
    bool _disposed = false;
    BackgroundTasks _tasks{Logger("VersionInfoView")};
};
