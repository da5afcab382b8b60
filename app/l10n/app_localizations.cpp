/*
 * Finds the texts for a widget through the nearest LocalizationScope on its parent chain, giving
 * null when no scope is attached.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/localization_scope.h"

const AppLocalizationsDelegate AppLocalizations::delegate{};

std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QWidget* context)
{
    const LocalizationScope* scope = LocalizationScope::nearest(context);
    return scope ? scope->appLocalizations() : nullptr;
}
