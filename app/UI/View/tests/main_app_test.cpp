// The UI locale from the system's preferred languages, the writing direction and the toolkit's
// own texts that follow it.
#include "UI/View/main_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

// Each case pairs a preferred-language list with the identifier resolveLocale must give. The
// failure message joins the list, so a failing case is named. A region is dropped ("fr-CA" gives
// "fr"), but a script is kept ("yue-Hant-HK" gives "zh_Hant"). With "ga-IE" first, the German
// second choice does not win: the result is "en", the same as for an empty list.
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

// Only "ar" and "he" are expected right-to-left; every other listed language, whatever its script,
// must lay out left-to-right.
TEST(MainApp, ArabicAndHebrewLayOutRightToLeft)
{
    for (const char* language : {"ar", "he"})
        EXPECT_EQ(MainApp::layoutDirectionOf(AppLocale(QString::fromLatin1(language))), Qt::RightToLeft) << language;
    for (const char* language : {"en", "de", "ja", "ru", "zh", "th"})
        EXPECT_EQ(MainApp::layoutDirectionOf(AppLocale(QString::fromLatin1(language))), Qt::LeftToRight) << language;
}

// The Hebrew root is destroyed at the end of the inner block before the English one is built. So
// the last check shows that a new root resets the application-wide direction, and the old
// right-to-left value does not stay.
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
    // The asset folder is pointed at the test assets before loading. The second check goes further
    // than registration: the resolved application font must really use that family.
    qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR);
    EXPECT_TRUE(MainApp::applyApplicationFont().contains(QStringLiteral("Noto Sans CJK JP")));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK JP"));
}

TEST(MainApp, TheToolkitsOwnTextsFollowTheLanguage)
{
    // A fresh button box on each call, so the text reflects whichever translators are installed at
    // that moment.
    const auto cancel = [] {
        return QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text();
    };
    const auto undo = [] {
        QLineEdit field;
        // createStandardContextMenu hands ownership of the menu to the caller, so unique_ptr
        // deletes it. The text before the tab is kept to drop the shortcut part.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        return menu->actions().first()->text().section(QLatin1Char('\t'), 0, 0);
    };
    // An empty undo means only that the text must differ from the English "&Undo".
    const struct {
        const char* language;
        QString cancel;
        QString undo;
    } cases[] = {
        {"de", QStringLiteral("Abbrechen"), QStringLiteral("&R\u00fcckg\u00e4ngig")},
        {"ja", QStringLiteral("\u30ad\u30e3\u30f3\u30bb\u30eb"), QString()},
        {"pt", QStringLiteral("Cancelar"), QString()},
        {"zh-Hant", QStringLiteral("\u53d6\u6d88"), QString()},
        {"he", QStringLiteral("\u05d1\u05d9\u05d8\u05d5\u05dc"), QString()},
        // No toolkit translations for Swedish: the toolkit's English stays.
        {"sv", QStringLiteral("Cancel"), QStringLiteral("&Undo")},
        {"en", QStringLiteral("Cancel"), QStringLiteral("&Undo")},
    };
    for (const auto& c : cases) {
        {
            MainApp root(AppLocale::fromLanguageTag(QString::fromLatin1(c.language)),
                         [](QWidget* parent) { return new QWidget(parent); });
            EXPECT_EQ(cancel(), c.cancel) << c.language;
            if (!c.undo.isEmpty())
                EXPECT_EQ(undo(), c.undo) << c.language;
            else
                EXPECT_NE(undo(), QStringLiteral("&Undo")) << c.language;
        }
        // Checked after each root's scope ends: destroying the root must remove its translators,
        // so the next language starts from English.
        EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "the translations leave with the root";
    }
}
