#include "l10n/localization_scope.h"

#include "l10n/app_localizations_delegate.h"

#include <QWidget>

LocalizationScope::LocalizationScope(QWidget* root, const AppLocalizationsDelegate& delegate,
                                     const AppLocale& locale)
    : QObject(root)
    , delegate_(&delegate)
    , locale_(locale)
{
    load();
}

LocalizationScope* LocalizationScope::nearest(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void LocalizationScope::setLocale(const AppLocale& locale)
{
    if (locale == locale_)
        return;
    locale_ = locale;
    load();
}

void LocalizationScope::setDelegate(const AppLocalizationsDelegate& delegate)
{
    const AppLocalizationsDelegate* old = delegate_;
    delegate_ = &delegate;
    if (delegate.shouldReload(*old))
        load();
}

void LocalizationScope::load()
{
    if (delegate_->isSupported(locale_))
        localizations_ = delegate_->load(locale_);
    else
        localizations_.reset();
    emit localizationsChanged();
}
