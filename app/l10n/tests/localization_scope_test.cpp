// The text table in force for a widget tree.

#include "l10n/app_localizations_delegate.h"
#include "l10n/localization_scope.h"
#include "l10n/tests/locale_tag.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

TEST(LocalizationScope, WidgetsFindTheNearestScopeAbove)
{
    QWidget root;
    auto* page = new QWidget(&root);
    auto* button = new QWidget(page);
    // With no scope on the widget or any ancestor, of() returns null.
    EXPECT_EQ(AppLocalizations::of(button), nullptr) << "no scope yet";

    // A scope on root makes one English object visible to every descendant.
    new LocalizationScope(&root, AppLocalizations::delegate, tag(u"en"));
    ASSERT_NE(AppLocalizations::of(button), nullptr);
    EXPECT_EQ(AppLocalizations::of(button)->lzdBtnCancel(), u"Cancel");
    EXPECT_EQ(AppLocalizations::of(button), AppLocalizations::of(&root)) << "one object for the whole tree";

    // The nested scope on page covers page and its children only, so root still resolves to
    // English.
    new LocalizationScope(page, AppLocalizations::delegate, tag(u"zh-Hant"));
    EXPECT_EQ(AppLocalizations::of(button)->lzdMenuitemConectNicnamePj(u"X"_qs), u"連接至 X 投影機");
    EXPECT_EQ(AppLocalizations::of(&root)->lzdBtnCancel(), u"Cancel");

    // A widget outside any scoped tree, and a null pointer, both give null.
    QWidget detached;
    EXPECT_EQ(AppLocalizations::of(&detached), nullptr);
    EXPECT_EQ(AppLocalizations::of(nullptr), nullptr);
}

TEST(LocalizationScope, LoadsAgainOnlyWhenTheLocaleChanges)
{
    QWidget root;
    auto* scope = new LocalizationScope(&root, AppLocalizations::delegate, tag(u"en"));
    QSignalSpy changed(scope, &LocalizationScope::localizationsChanged);
    const auto english = AppLocalizations::of(&root);

    // Setting the current locale again neither reloads nor emits, so the pointer stays the same.
    scope->setLocale(tag(u"en"));
    EXPECT_EQ(AppLocalizations::of(&root), english);
    EXPECT_EQ(changed.count(), 0);

    // A different locale emits localizationsChanged once and replaces the object.
    scope->setLocale(tag(u"zh"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(AppLocalizations::of(&root)->lzdBtnCancel(), u"取消");
    // A controller that took the object earlier keeps a valid English object.
    EXPECT_EQ(english->lzdBtnCancel(), u"Cancel");
}

TEST(LocalizationScope, ReplacedDelegateKeepsTheLoadedObject)
{
    QWidget root;
    auto* scope = new LocalizationScope(&root, AppLocalizations::delegate, tag(u"ro"));
    const auto before = AppLocalizations::of(&root);
    const AppLocalizationsDelegate replacement;
    // Replacing the delegate alone does not reload; the scope keeps the object it already loaded.
    scope->setDelegate(replacement);
    EXPECT_EQ(AppLocalizations::of(&root), before);
}

TEST(LocalizationScope, UnsupportedLocaleLeavesTheTreeWithoutTexts)
{
    QWidget root;
    // nb is not in the supported language codes, so nothing loads until a supported locale such as
    // sv is set.
    auto* scope = new LocalizationScope(&root, AppLocalizations::delegate, tag(u"nb-NO"));
    EXPECT_EQ(AppLocalizations::of(&root), nullptr);
    scope->setLocale(tag(u"sv"));
    EXPECT_NE(AppLocalizations::of(&root), nullptr);
}
