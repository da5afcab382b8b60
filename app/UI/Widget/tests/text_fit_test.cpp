// Text made to fit its box: smaller rather than cut, on at most the lines allowed, and the
// widgets that use it with the longest translations.
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/text_fit.h"
#include "UI/Widget/waitable_button.h"
#include "l10n/app_localizations.h"
#include "l10n/lookup_app_localizations.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

namespace {

// A default font sized in pixels, so the pixel sizes the tests compare start from a known value.
QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

// The width of the text's widest line, in whole pixels as a widget measures it. It checks that
// every broken line fits its width.
int widestLine(const QString& text, const QFont& font)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

} // namespace

TEST(TextFit, ShrinksToTheWidthOnlyWhenNeededAndNotBelowTheFloor)
{
    const QString text = QStringLiteral("Verbindungscode eingeben");
    const int natural = QFontMetrics(pixelFont(15)).horizontalAdvance(text);
    // Two pixels of spare room leave the size at 15, so shrinking only happens when the text
    // overflows.
    EXPECT_EQ(TextFit::shrunkToWidth(pixelFont(15), text, natural + 2).pixelSize(), 15);
    // At two thirds of the natural width the size must drop and the measured width must fit.
    const QFont smaller = TextFit::shrunkToWidth(pixelFont(15), text, natural * 2 / 3);
    EXPECT_LT(smaller.pixelSize(), 15);
    EXPECT_LE(QFontMetrics(smaller).horizontalAdvance(text), natural * 2 / 3);
    // Five pixels never fit, so the size stops at the default floor, kMinimumPixelSize.
    EXPECT_EQ(TextFit::shrunkToWidth(pixelFont(15), text, 5).pixelSize(), TextFit::kMinimumPixelSize);
}

TEST(TextFit, BreaksIntoTheAllowedLinesAndShrinksWhenTheyDoNotSuffice)
{
    const QString text = QStringLiteral("Wählen Sie diese Option, wenn Sie keine Verbindung über den Verbindungscode "
                                        "herstellen können.");
    const QFont base = pixelFont(12);
    const int natural = QFontMetrics(base).horizontalAdvance(text);

    // Half the natural width plus 60 px holds the text on two lines at the starting size. For
    // example, a natural width of 600 gives a 360 px box and one break.
    const TextFit::Lines roomy = TextFit::inLines(text, base, natural / 2 + 60, 2);
    EXPECT_TRUE(roomy.fits);
    EXPECT_EQ(roomy.font.pixelSize(), 12);
    EXPECT_EQ(roomy.text.count(QLatin1Char('\n')), 1);
    EXPECT_LE(widestLine(roomy.text, roomy.font), natural / 2 + 60);
    EXPECT_FALSE(roomy.text.contains(QChar(0x2026)));
    // Breaks only replace spaces: joined back with spaces, the text is unchanged.
    EXPECT_EQ(QString(roomy.text).replace(QLatin1Char('\n'), QLatin1Char(' ')), text) << "no word lost";

    // At two fifths of the natural width, two lines cannot hold the text at 12 px. The font must
    // shrink and still fit.
    const int tightWidth = natural * 2 / 5;
    const TextFit::Lines tight = TextFit::inLines(text, base, tightWidth, 2);
    EXPECT_TRUE(tight.fits);
    EXPECT_LT(tight.font.pixelSize(), 12);
    EXPECT_LE(tight.text.count(QLatin1Char('\n')), 1);
    EXPECT_LE(widestLine(tight.text, tight.font), tightWidth);

    // A single word at three quarters of its own width cannot be broken, so only a smaller font
    // makes it fit.
    const int wordWidth = QFontMetrics(base).horizontalAdvance(QStringLiteral("Verbindungscode")) * 3 / 4;
    const TextFit::Lines word = TextFit::inLines(QStringLiteral("Verbindungscode"), base, wordWidth, 2);
    EXPECT_LT(word.font.pixelSize(), 12);
    EXPECT_LE(widestLine(word.text, word.font), wordWidth) << "a word wider than the box makes the font smaller";

    // Twenty pixels are too narrow even at the smallest size, so fits is false.
    EXPECT_FALSE(TextFit::inLines(text, base, 20, 2).fits);
}

TEST(TextFit, OneOrTwoEvenLines)
{
    const QFont font = pixelFont(14);
    const struct {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"Connect", 200, "Connect"},
        {"Verbindung herstellen", 400, "Verbindung herstellen"},
        {"Verbindung herstellen", 90, "Verbindung\nherstellen"},
        {"a b c dddddddddddd", 60, "a b c\ndddddddddddd"},
        {"Подключиться", 30, "Подключиться"},
    };
    // "Connect" fits 200 px and stays as it is. "a b c dddddddddddd" breaks before the long word,
    // because that split has the narrowest wider half. The text with no space stays on one line
    // even at 30 px.
    for (const auto& c : cases)
        EXPECT_EQ(TextFit::inOneOrTwoLines(QString::fromUtf8(c.text), font, c.width), QString::fromUtf8(c.expected))
            << c.text;
}

// The longest translations of Share and Stop fit the pill, which keeps its width as it turns.
TEST(ShareScreenButton, TheLongestLabelsFitWithoutCutting)
{
    // For each listed language, both localized labels must fit the pill's text rect, and switching
    // between them must not change the width taken at construction.
    for (const char* language : {"pt", "ru", "uk", "el", "pl", "de", "en"}) {
        const auto texts = lookupAppLocalizations(AppLocale(QString::fromLatin1(language)));
        ShareScreenButton button(false, texts->lzdBtnShare(), texts->lzdStrToolBarTlcpStop(), [] {});
        const int width = button.width();
        for (const bool sharing : {false, true}) {
            button.setSharingScreen(sharing);
            EXPECT_LE(button.fontMetrics().horizontalAdvance(button.text()), button.textRect().width())
                << language << " " << button.text().toStdString();
            EXPECT_EQ(button.width(), width);
        }
        EXPECT_GE(width, ShareScreenButton::kMinimumWidth);
    }
}

TEST(ConnectionCodeField, TheHintIsScaledDownToFitTheBox)
{
    auto state = std::make_shared<ConnectionStateNotifier>();
    const QString hint = QStringLiteral("Zahl mit 4 oder 6 Ziffern eingeben");
    ConnectionCodeField field(state, hint);
    field.show();
    // At 400 px the hint keeps kHintPixelSize. At 220 px it must shrink until it fits the label's
    // contents rect.
    for (const int width : {400, 220}) {
        field.resize(width, 48);
        QLabel* label = field.hint();
        const int room = label->contentsRect().width();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(hint), room) << width;
        if (width == 400) {
            EXPECT_EQ(label->font().pixelSize(), ConnectionCodeField::kHintPixelSize);
        }
    }
}

// A button label wider than the slot allows goes on two lines; QPushButton centres each line.
TEST(WaitableButtonSlot, ALabelWiderThanTheSlotAllowsGoesOnTwoLines)
{
    auto state = std::make_shared<ConnectionStateNotifier>();
    WaitableButtonSlot slot(state);
    // A 70 px label width is narrower than "Verbindung herstellen", so the label breaks at its
    // only space.
    slot.setLabelWidth(70);
    slot.show(WaitableButton::Kind::connect, QStringLiteral("Verbindung herstellen"), [] {});
    EXPECT_EQ(slot.button()->text(), QStringLiteral("Verbindung\nherstellen"));
    // Cancel is another kind, so the slot builds a new button, and "Cancel" fits on one line.
    slot.show(WaitableButton::Kind::cancel, QStringLiteral("Cancel"), [] {});
    EXPECT_EQ(slot.button()->text(), QStringLiteral("Cancel"));
    // A slot whose label width was never set leaves the label on one line.
    WaitableButtonSlot unbounded(state);
    unbounded.show(WaitableButton::Kind::connect, QStringLiteral("Verbindung herstellen"), [] {});
    EXPECT_EQ(unbounded.button()->text(), QStringLiteral("Verbindung herstellen"));
}
