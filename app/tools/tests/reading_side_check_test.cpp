// The check behind the screens' reading-side test: which texts it takes for placed away from the
// side their screen reads from, and which it lets pass.
#include "tools/reading_side_check.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace reading_side_check_test {

// AlignAbsolute keeps Left and Right on those physical sides even in a right-to-left layout;
// without it, Qt mirrors them.
constexpr Qt::Alignment kLeft = Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;

// The fixed 300-pixel width is much wider than the test texts, so their alignment puts them
// clearly on one side of the box.
QLabel* label(QWidget* parent, const QString& text, Qt::Alignment alignment, int width = 300)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(alignment);
    l->setFixedSize(width, 40);
    return l;
}

QLineEdit* field(QWidget* parent, const QString& text, const QString& placeholder, Qt::Alignment alignment)
{
    auto* f = new QLineEdit(parent);
    f->setText(text);
    f->setPlaceholderText(placeholder);
    f->setAlignment(alignment);
    f->setFixedSize(300, 30);
    return f;
}

TEST(ReadingSideCheck, FindsTextsAwayFromTheReadingSideAndPassesTheOthers)
{
    const QString latin = QStringLiteral("Room C");
    // A right-to-left text, used to show that the check judges placement by the screen's
    // direction, not by the text's script.
    const QString hebrew = QString::fromUtf8("\u05d7\u05d3\u05e8 \u05d2");
    const QString firstLine = QStringLiteral("A message of two lines, the first");
    const QString twoLineText = firstLine + QStringLiteral("\nshort");
    // The box is exactly as wide as the first line (plus 2 pixels) and three lines tall, so the
    // first line fills the width and only the short second line shows which side the text sits on.
    const auto twoLines = [&](QWidget* p, Qt::Alignment side) {
        QLabel* l = label(p, twoLineText, Qt::AlignAbsolute | side | Qt::AlignTop);
        l->setFixedSize(l->fontMetrics().horizontalAdvance(firstLine) + 2, 3 * l->fontMetrics().height());
    };
    struct Case {
        const char* what;
        Qt::LayoutDirection direction;
        std::function<void(QWidget*)> build;
        // What the finding names, or empty where none is expected.
        QString found;
    };
    // Each case sets a screen direction, builds widgets, and names the text the check should
    // report, or leaves that empty.
    const Case cases[] = {
        {"a Latin name at the left of a right-to-left screen", Qt::RightToLeft,
         [&](QWidget* p) { label(p, latin, kLeft); }, latin},
        {"a Hebrew text at the left of a right-to-left screen", Qt::RightToLeft,
         [&](QWidget* p) { label(p, hebrew, kLeft); }, hebrew},
        {"a Latin name at the right of a right-to-left screen",
         Qt::RightToLeft,
         [&](QWidget* p) { label(p, latin, kRight); },
         {}},
        {"a Hebrew text placed by its own script",
         Qt::RightToLeft,
         [&](QWidget* p) { label(p, hebrew, Qt::AlignLeft | Qt::AlignVCenter); },
         {}},
        {"a centred title", Qt::RightToLeft, [&](QWidget* p) { label(p, latin, Qt::AlignCenter); }, {}},
        {"a name that fills its box",
         Qt::RightToLeft,
         [&](QWidget* p) {
             QLabel* l = label(p, latin, kLeft);
             // The box is only as wide as the text, so there is no empty side for the check to
             // judge and no finding.
             l->setFixedWidth(l->fontMetrics().horizontalAdvance(latin) + 2);
         },
         {}},
        {"a message whose first line fills its box and whose last line sits at the left", Qt::RightToLeft,
         [&](QWidget* p) { twoLines(p, Qt::AlignLeft); }, twoLineText},
        {"a message whose last line sits at the right",
         Qt::RightToLeft,
         [&](QWidget* p) { twoLines(p, Qt::AlignRight); },
         {}},
        {"a name at the right of a left-to-right screen", Qt::LeftToRight, [&](QWidget* p) { label(p, latin, kRight); },
         latin},
        {"a name at the left of a left-to-right screen",
         Qt::LeftToRight,
         [&](QWidget* p) { label(p, latin, kLeft); },
         {}},
        {"a hidden label", Qt::RightToLeft, [&](QWidget* p) { label(p, latin, kLeft)->hide(); }, {}},
        {"typed text at the left of a right-to-left field", Qt::RightToLeft,
         [&](QWidget* p) { field(p, QStringLiteral("Hall"), hebrew, kLeft); }, QStringLiteral("Hall")},
        {"a placeholder at the left of a right-to-left field", Qt::RightToLeft,
         [&](QWidget* p) { field(p, {}, hebrew, kLeft); }, hebrew},
        {"typed text and placeholder at the right of a right-to-left field",
         Qt::RightToLeft,
         [&](QWidget* p) {
             // The second field is moved down 50 pixels so the two fields do not overlap inside
             // the 320x200 root.
             field(p, QStringLiteral("Hall"), hebrew, kRight)->move(0, 50);
             field(p, {}, hebrew, kRight);
         },
         {}},
        {"an address in a left-to-right box of a right-to-left screen",
         Qt::RightToLeft,
         [&](QWidget* p) {
             // This box is switched to left-to-right, so the left-aligned address inside it sits
             // on its own reading side even on a right-to-left screen.
             auto* box = new QWidget(p);
             box->setLayoutDirection(Qt::LeftToRight);
             box->resize(300, 40);
             field(box, QStringLiteral("127.10.10.10"), {}, Qt::AlignLeft | Qt::AlignVCenter);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget root;
        // Children built in root inherit this direction unless they set their own, as the address
        // box does.
        root.setLayoutDirection(c.direction);
        root.resize(320, 200);
        c.build(&root);
        // root is shown before the check runs, because hidden widgets are skipped.
        root.show();
        const QStringList found = findTextsAwayFromReadingSide(&root);
        if (c.found.isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // Exactly one finding is expected, so a check that reports a text twice, or reports its
        // neighbours, fails here.
        ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
        // The finding quotes the text with its line breaks turned into spaces, so the expected
        // text is flattened the same way before comparing.
        EXPECT_TRUE(found.first().contains(
            QLatin1Char('"') + QString(c.found).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('"')))
            << found.first().toStdString();
        // The finding names the side opposite the reading side: "at the left" on a right-to-left
        // screen, "at the right" on a left-to-right one.
        EXPECT_TRUE(found.first().contains(c.direction == Qt::RightToLeft ? QStringLiteral("at the left")
                                                                          : QStringLiteral("at the right")))
            << found.first().toStdString();
    }
}

} // namespace reading_side_check_test
