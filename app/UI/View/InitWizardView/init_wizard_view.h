#pragma once

#include "Model/DriverInterface/window_driver_if.h"

#include <QObject>

#include <memory>

// The window as the first-run pages want it: 650 x 600, not resizable, centred, shown.
class InitWizardView {
public:
    static constexpr QSize kSize{650, 600};

    explicit InitWizardView(std::shared_ptr<WindowDriverIF> window);

    // The first call waits until the window is ready; later calls apply at once.
    void setViewSetting();
    // The wizard's tint behind its pages.
    void setWindowEffect();
    void hide();

private:
    void setViewSettingImpl();

    std::shared_ptr<WindowDriverIF> _window;
    bool _firstCallDone = false;
    // Ends with this object, dropping the set-up still waiting for the window.
    QObject _readyContext;
};
