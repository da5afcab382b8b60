// The check behind the screens' language test: a text of another language's table on a screen
// is found, texts the asked language has (or that no table has) pass.
#include "tools/language_check.h"

#include "l10n/lookup_app_localizations.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TEST(LanguageCheck, FindsTextsOfAnotherLanguageOnTheScreen)
{
    const auto en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    const auto de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const auto ja = lookupAppLocalizations(AppLocale(QStringLiteral("ja")));
    // The traditional Chinese table is looked up by its Hant script, so a screen asked in
    // simplified Chinese can be shown to reject it.
    const auto hant = lookupAppLocalizations(AppLocale(QStringLiteral("zh"), QStringLiteral("Hant")));
    struct Case {
        const char* what;
        const char* asked;
        QString shown;
        bool foreign;
    };
    // Each case puts one text on a screen asked in one language and says whether that text belongs
    // to another language's table.
    const Case cases[] = {
        {"the asked language's own text", "de", de->lzdBtnConnectstart(), false},
        {"English where German has its own", "de", en->lzdBtnConnectstart(), true},
        {"Japanese on a German screen", "de", ja->lzdTitleSettings(), true},
        {"German on an English screen", "en", de->lzdTitleSettings(), true},
        {"traditional Chinese on a screen asked in simplified", "zh-Hans", hant->lzdMsgTryFollowingMethods(), true},
        {"a text that every language shares", "de", en->lzdApplicationName(), false},
        {"a text no table has, a projector's name", "de", QStringLiteral("Demo Room"), false},
    };
    for (const Case& c : cases) {
        QWidget root;
        auto* column = new QVBoxLayout(&root);
        column->addWidget(new QLabel(c.shown));
        // The same text goes on both a label and a button, so a foreign text is reported twice,
        // which is why a foreign case expects two findings.
        column->addWidget(new QPushButton(c.shown));
        root.show();
        // fromLanguageTag parses tags such as "zh-Hans" as well as plain codes such as "de".
        const QStringList found = findForeignTexts(&root, AppLocale::fromLanguageTag(QString::fromLatin1(c.asked)));
        EXPECT_EQ(found.size(), c.foreign ? 2 : 0) << c.what << ": " << found.join(QStringLiteral("; ")).toStdString();
    }

    // A separate root after the loop holds a hidden label with English text on a German screen,
    // which must not be reported because it is hidden.
    QWidget root;
    auto* hidden = new QLabel(en->lzdBtnConnectstart(), &root);
    hidden->hide();
    root.show();
    EXPECT_TRUE(findForeignTexts(&root, AppLocale(QStringLiteral("de"))).isEmpty()) << "a hidden label draws nothing";
}
