// The application's labels and fields start at the side their screen reads from, whatever the
// script of their text, without a call of their own.
#include "UI/Widget/reading_side.h"
#include "testing/widget_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace {

// A field that draws only its text, so its ink is the text's.
QLineEdit* bareField(QWidget* parent, const QString& text, const QString& placeholder)
{
    auto* field = new QLineEdit(text, parent);
    field->setPlaceholderText(placeholder);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Without focus, no caret adds ink beside the text.
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

TEST(ReadingSide, LabelsAndFieldsStartAtTheReadingSideAndFollowItsChanges)
{
    // The call is made on the application object, so widgets created afterwards need no call of
    // their own.
    placeTextsAtReadingSide(QCoreApplication::instance());
    // Twice is once.
    placeTextsAtReadingSide(QCoreApplication::instance());
    const QString hebrew = QString::fromUtf8("\u05d7\u05d3\u05e8 \u05d2");
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(320, 400);
    int y = 0;
    // Places each widget in a 300 by 30 box, 40 pixels below the previous one: the first at y 0,
    // the next at 40.
    const auto placed = [&y](QWidget* widget) {
        widget->setGeometry(0, y, 300, 30);
        y += 40;
        return widget;
    };
    // Labels and fields holding Latin text or the hebrew string, including empty fields that show
    // only a placeholder, must all start at the reading side.
    QWidget* const atReadingSide[] = {
        placed(new QLabel(QStringLiteral("Room C"), &window)),
        placed(new QLabel(hebrew, &window)),
        placed(bareField(&window, QStringLiteral("Hall"), hebrew)),
        placed(bareField(&window, QString(), QStringLiteral("Nickname"))),
        placed(bareField(&window, QString(), hebrew)),
    };
    auto* centred = static_cast<QLabel*>(placed(new QLabel(QStringLiteral("Version"), &window)));
    // An explicit centre alignment must survive direction changes.
    centred->setAlignment(Qt::AlignCenter);
    auto* ownSide = static_cast<QLabel*>(placed(new QLabel(QStringLiteral("Room D"), &window)));
    // AlignAbsolute makes AlignLeft mean the physical left even in right to left, so this side
    // counts as the owner's own choice.
    ownSide->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    auto* addressBox = placed(new QWidget(&window));
    // The address box is pinned to left to right, so its field reads from the left even while the
    // window is mirrored.
    addressBox->setLayoutDirection(Qt::LeftToRight);
    QLineEdit* address = bareField(addressBox, QStringLiteral("127.10.10.10"), QString());
    address->setGeometry(addressBox->rect());
    window.show();

    // The loop ends back in right to left after left to right, which checks that placement follows
    // every change and not only the first one.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        window.setLayoutDirection(direction);
        for (QWidget* widget : atReadingSide) {
            const auto [first, last] = inkColumns(widget);
            ASSERT_GE(first, 0) << widget->metaObject()->className();
            if (direction == Qt::RightToLeft)
                EXPECT_GT(first, widget->width() / 2) << widget->metaObject()->className();
            else
                EXPECT_LT(last, widget->width() / 2) << widget->metaObject()->className();
        }
        const auto [first, last] = inkColumns(centred);
        // For a 300-pixel label with ink from 120 to 179, the margins are 120 and 300-1-179 = 120.
        // Margins that differ by 4 or more fail.
        EXPECT_LT(std::abs(first - (centred->width() - 1 - last)), 4) << "a centred text stays centred";
        EXPECT_LT(inkColumns(ownSide).second, ownSide->width() / 2) << "a side its owner chose stays";
        EXPECT_LT(inkColumns(address).second, address->width() / 2) << "an address reads from the left";
    }
}
