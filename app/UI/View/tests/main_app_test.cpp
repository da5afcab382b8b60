// The UI locale from the system's preferred languages.
#include "UI/View/main_app.h"

#include <gtest/gtest.h>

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
