#pragma once

#include "Model/DriverInterface/window_driver_if.h"

#include <QString>

#include <memory>
#include <optional>

// Places the application window on its screen: the main body in a bottom corner, the
// first-run wizard in the centre.
class WindowAlignmentManager {
public:
    enum class Alignment { bottomRight, bottomLeft, center };

    static constexpr QSize kAppBodySize{532, 645};
    static constexpr QSize kInitWizardSize{650, 600};

    // Both start the placement and return at once; it is applied on the event loop's next
    // turn, after the size calls that follow them.
    static void setAppBodyAlignment(std::shared_ptr<WindowDriverIF> window);
    static void setInitWizardAlignment(std::shared_ptr<WindowDriverIF> window);

    // Bottom-left for a Hebrew or Arabic system language, else bottom-right.
    static Alignment appBodyAlignment(const QString& systemLocaleName);

    // Top-left of a window of `size` logical pixels with `alignment` on the first screen
    // that wholly holds `windowRect` (else the first screen); none without screens.
    static std::optional<QPoint> alignedTopLeft(const QList<ScreenInfo>& screens, QRect windowRect, Alignment alignment,
                                                QSize size);

    // Starts a placement as the two above do.
    static void startAlignment(std::shared_ptr<WindowDriverIF> window, Alignment alignment, QSize size);
    static void applyAlignment(WindowDriverIF& window, Alignment alignment, QSize size);
};
