#pragma once
// The text table in force for a widget tree. Attached as a child object of the root widget;
// every widget below finds it by walking up its parents (AppLocalizations::of).

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <QObject>

#include <memory>

class AppLocalizationsDelegate;
class QWidget;

class LocalizationScope : public QObject {
    Q_OBJECT
public:
    // Loads the texts for `locale` at once when the delegate supports it; a load error
    // propagates to the caller.
    LocalizationScope(QWidget* root, const AppLocalizationsDelegate& delegate, const AppLocale& locale);

    // The scope attached to `context` or to its nearest ancestor, or null.
    static LocalizationScope* nearest(const QWidget* context);

    const AppLocale& locale() const { return _locale; }

    // The loaded object, or null when the delegate does not support the locale.
    std::shared_ptr<const AppLocalizations> appLocalizations() const { return _localizations; }

    // Loads again only when the locale differs from the current one.
    void setLocale(const AppLocale& locale);

    // Replaces the delegate; loads again only when the new one asks for it.
    void setDelegate(const AppLocalizationsDelegate& delegate);

signals:
    // A new object was loaded; views fetch their texts again.
    void localizationsChanged();

private:
    void load();

    const AppLocalizationsDelegate* _delegate;
    AppLocale _locale;
    std::shared_ptr<const AppLocalizations> _localizations;
};
