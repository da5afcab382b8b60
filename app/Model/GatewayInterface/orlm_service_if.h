#pragma once

#include "l10n/app_locale.h"

#include <QCoroTask>

// Asks the maker's application manager program whether a newer version exists, and starts
// it to show the update. Every failure is logged and ends in "no update".
class OrlmServiceIF {
public:
    virtual ~OrlmServiceIF() = default;

    // True only when the manager program exits with 1.
    virtual QCoro::Task<bool> checkLatestVersion(AppLocale locale, bool usageSurveyAllowed) = 0;
    // Starts the manager program with the address of the last check, without waiting.
    virtual QCoro::Task<> openUpdateApp() = 0;
    // Ends a check that is still running.
    virtual void dispose() = 0;
};
