/*
 * Implements UrlLauncherIF by handing URLs to the desktop's default programs.
 */
#pragma once

#include "Model/DriverInterface/url_launcher_if.h"

// The desktop's default programs (QDesktopServices).
class DesktopUrlLauncher final : public UrlLauncherIF {
public:
    QCoro::Task<bool> canLaunchUrl(QUrl url) override;
    QCoro::Task<bool> launchUrl(QUrl url) override;
};
