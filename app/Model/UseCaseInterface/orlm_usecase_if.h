#pragma once

#include "l10n/app_locale.h"

#include <QCoroTask>

// The update check as the version screen uses it.
class OrlmUsecaseIF {
public:
    virtual ~OrlmUsecaseIF() = default;

    // True when the application manager reports a newer version.
    virtual QCoro::Task<bool> isLatestVerAvailable(AppLocale locale) = 0;
    virtual QCoro::Task<> openUpdateApp() = 0;
    virtual QCoro::Task<> dispose() = 0;
};
