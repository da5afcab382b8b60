#pragma once

#include <QCoroTask>
#include <QUrl>

// Opens a URI with the program that the system associates with it.
class UrlLauncherIF {
public:
    virtual ~UrlLauncherIF() = default;

    virtual QCoro::Task<bool> canLaunchUrl(QUrl url) = 0;
    virtual QCoro::Task<bool> launchUrl(QUrl url) = 0;
};
