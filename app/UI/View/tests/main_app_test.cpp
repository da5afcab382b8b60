// The UI locale from the system's preferred languages.
#include "UI/View/main_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>

TEST(MainApp, UiLocaleFromThePreferredLanguages)
{
    const struct {
        QStringList preferred;
        const char* expected;
    } cases[] = {
        {{"nb-NO"}, "no"},
        {{"yue-HK"}, "zh"},
        {{"yue-Hant-HK"}, "zh_Hant"},
        {{"ga-IE", "de-DE"}, "en"},
        {{"fr-CA"}, "fr"},
        {{"iw-IL"}, "he"},
        {{}, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainApp::resolveLocale(c.preferred).identifier(), QLatin1String(c.expected))
            << c.preferred.join(',').toStdString();
}

TEST(MainApp, ArabicAndHebrewLayOutRightToLeft)
{
    for (const char* language : {"ar", "he"})
        EXPECT_EQ(MainApp::layoutDirectionOf(AppLocale(QString::fromLatin1(language))), Qt::RightToLeft) << language;
    for (const char* language : {"en", "de", "ja", "ru", "zh", "th"})
        EXPECT_EQ(MainApp::layoutDirectionOf(AppLocale(QString::fromLatin1(language))), Qt::LeftToRight) << language;
}

TEST(MainApp, TheRootSetsTheApplicationsDirectionFromItsLanguage)
{
    {
        MainApp root(AppLocale(QStringLiteral("he")), [](QWidget* parent) { return new QWidget(parent); });
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        EXPECT_TRUE(root.isRightToLeft());
    }
    MainApp root(AppLocale(QStringLiteral("en")), [](QWidget* parent) { return new QWidget(parent); });
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(MainApp, TheInterfaceFontComesFromTheAssets)
{
    qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR);
    EXPECT_TRUE(MainApp::applyApplicationFont().contains(QStringLiteral("Noto Sans CJK JP")));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK JP"));
}
