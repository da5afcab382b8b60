/*
 * Holds the loaded text table for a widget tree as a child object of the root widget. Every load
 * emits localizationsChanged, including a load for an unsupported locale that clears the table.
 */
#include "l10n/localization_scope.h"

#include "l10n/app_localizations_delegate.h"

#include <QWidget>

LocalizationScope::LocalizationScope(QWidget* root, const AppLocalizationsDelegate& delegate, const AppLocale& locale)
    : QObject(root), _delegate(&delegate), _locale(locale)
{
    load();
}

LocalizationScope* LocalizationScope::nearest(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        // Only direct children are searched, so a scope on a sibling's branch is never picked up.
        if (auto* scope = w->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void LocalizationScope::setLocale(const AppLocale& locale)
{
    if (locale == _locale)
        return;
    _locale = locale;
    load();
}

void LocalizationScope::setDelegate(const AppLocalizationsDelegate& delegate)
{
    // The old delegate is kept only so that shouldReload has something to compare against.
    const AppLocalizationsDelegate* old = _delegate;
    _delegate = &delegate;
    if (delegate.shouldReload(*old))
        load();
}

void LocalizationScope::load()
{
    if (_delegate->isSupported(_locale))
        _localizations = _delegate->load(_locale);
    else
        _localizations.reset();
    emit localizationsChanged();
}
