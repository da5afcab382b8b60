#pragma once

#include <optional>

// Which first-run pages are still to be shown; a flag only ever goes from true to false.
struct WizardsState {
    bool showPrivacyStatementView = true;
    bool showUsageSurveyView = true;
    bool showResidentAppView = true;
    bool showSaveLocationView = true;

    bool operator==(const WizardsState&) const = default;

    WizardsState copyWith(std::optional<bool> privacyStatement = {}, std::optional<bool> usageSurvey = {},
                          std::optional<bool> residentApp = {}, std::optional<bool> saveLocation = {}) const
    {
        return {privacyStatement.value_or(showPrivacyStatementView), usageSurvey.value_or(showUsageSurveyView),
                residentApp.value_or(showResidentAppView), saveLocation.value_or(showSaveLocationView)};
    }

    // No wizard page is left: the main window body takes the window.
    bool isDone() const { return !showPrivacyStatementView && !showUsageSurveyView && !showSaveLocationView; }
};
