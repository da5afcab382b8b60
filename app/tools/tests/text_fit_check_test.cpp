// The check behind the screens' fit test: what it takes for cut or elided text, and what it
// lets pass.
#include "tools/text_fit_check.h"
#include "UI/Widget/show_folder_path_text.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace text_fit_check_test {

QLabel* label(QWidget* parent, const QString& text, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    return l;
}

// A scroll area whose content is a column of labels, as wide as the viewport where it can be.
QScrollArea* scrolled(QWidget* parent, const QStringList& texts, Qt::ScrollBarPolicy sideways)
{
    auto* area = new QScrollArea(parent);
    // With widgetResizable true, the content is resized to the viewport, so a hidden sideways bar
    // leaves a too-wide label cut instead of scrollable.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(sideways);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (const QString& text : texts)
        column->addWidget(new QLabel(text));
    area->setWidget(content);
    return area;
}

// Fixed-size button that paints its own text and asks for a given least size.
class SelfDrawnButton : public QAbstractButton {
public:
    SelfDrawnButton(QSize need, QWidget* parent) : QAbstractButton(parent), _need(need)
    {
        setText(QStringLiteral("x"));
    }
    // The check compares this hint with the button's size, because it cannot measure text that the
    // button paints itself.
    QSize minimumSizeHint() const override { return _need; }

protected:
    // Paints nothing; the text "x" exists only so the text is not empty, because checkButton skips
    // buttons with empty text.
    void paintEvent(QPaintEvent*) override {}

private:
    QSize _need;
};

TEST(TextFitCheck, FindsTextsThatAreCutOrElidedAndPassesThoseThatFit)
{
    // A single line long enough to overflow the small boxes below while fitting the 400x300 root.
    const QString longText = QStringLiteral("Udostępnij ekran projektora teraz");
    struct Case {
        const char* what;
        std::function<void(QWidget*)> build;
        bool cut;
        // Runs once the root is shown.
        std::function<void(QWidget*)> shown = nullptr;
    };
    // The path is far longer than the 200-pixel path box, so only part of it can be seen at a
    // time.
    const QString path = QStringLiteral("C:\\Users\\Example\\Documents\\Projects\\Whiteboard sessions of the plant");
    const auto pathBox = [&](QWidget* p, Qt::LayoutDirection direction) {
        p->setLayoutDirection(direction);
        new ShowFolderPathText(path, 200, 30, 14, 6, p);
    };
    // Moves the bar to the path's start, which for this box is the bar's maximum in right-to-left
    // and its minimum otherwise; the path's end then leaves the view and checkPathEnd reports it.
    const auto scrolledToStart = [](QWidget* p) {
        auto* box = p->findChild<ShowFolderPathText*>();
        QScrollBar* bar = box->horizontalScrollBar();
        bar->setValue(box->isRightToLeft() ? bar->maximum() : bar->minimum());
    };
    const Case cases[] = {
        {"a label at its own size", [&](QWidget* p) { label(p, longText)->adjustSize(); }, false},
        {"a label narrower than its line", [&](QWidget* p) { label(p, longText)->setFixedSize(40, 30); }, true},
        {"a wrapped label with room for its lines",
         [&](QWidget* p) {
             QLabel* l = label(p, longText, true);
             // heightForWidth(120) gives exactly the height the wrapped lines need at that width,
             // so nothing is cut.
             l->setFixedSize(120, l->heightForWidth(120));
         },
         false},
        {"a wrapped label one line short",
         [&](QWidget* p) {
             QLabel* l = label(p, longText, true);
             // Only one line high, while the text needs several lines at 120 pixels, so the
             // wrapped height check reports it.
             l->setFixedSize(120, l->fontMetrics().height());
         },
         true},
        {"a wrapped label narrower than its longest word",
         [&](QWidget* p) { label(p, QStringLiteral("Verbindungsmethoden"), true)->setFixedSize(30, 200); }, true},
        {"a label shortened with an ellipsis",
         [&](QWidget* p) { label(p, QStringLiteral("Andere Method\u2026"))->adjustSize(); }, true},
        {"a push button at its size hint",
         [&](QWidget* p) {
             auto* b = new QPushButton(longText, p);
             b->resize(b->sizeHint());
         },
         false},
        {"a push button narrower than its label",
         [&](QWidget* p) { (new QPushButton(longText, p))->setFixedSize(60, 30); }, true},
        {"a check box narrower than its label", [&](QWidget* p) { (new QCheckBox(longText, p))->setFixedSize(60, 30); },
         true},
        {"a self-drawn button with less room than it asks for",
         [](QWidget* p) { (new SelfDrawnButton(QSize(120, 26), p))->setFixedSize(96, 26); }, true},
        {"a self-drawn button with the room it asks for",
         [](QWidget* p) { (new SelfDrawnButton(QSize(96, 26), p))->setFixedSize(96, 26); }, false},
        {"a label wider than the parent it sits in",
         [&](QWidget* p) {
             auto* box = new QWidget(p);
             // The label takes its own size but its 60x30 parent is smaller, so clippingAncestor
             // names the parent.
             box->setFixedSize(60, 30);
             label(box, longText)->adjustSize();
         },
         true},
        {"a label that a scroll area cuts, its sideways bar hidden",
         [&](QWidget* p) { scrolled(p, {longText}, Qt::ScrollBarAlwaysOff)->setFixedSize(80, 100); }, true},
        {"a label that a scroll area shows, its sideways bar hidden",
         [&](QWidget* p) { scrolled(p, {longText}, Qt::ScrollBarAlwaysOff)->setFixedSize(380, 100); }, false},
        {"a label that a scroll area shows when scrolled sideways",
         [&](QWidget* p) { scrolled(p, {longText}, Qt::ScrollBarAsNeeded)->setFixedSize(80, 100); }, false},
        {"a label that a scroll area places and scrolls itself, its bar hidden",
         [&](QWidget* p) {
             QScrollArea* area = scrolled(p, {longText}, Qt::ScrollBarAlwaysOff);
             // When widgetResizable is off, scrolls() treats the area as scrollable even with its
             // bar hidden, so the overflow is not reported.
             area->setWidgetResizable(false);
             area->widget()->adjustSize();
             area->setFixedSize(80, 100);
         },
         false},
        {"labels below the fold of a scroll area",
         [&](QWidget* p) { scrolled(p, QStringList(20, longText), Qt::ScrollBarAlwaysOff)->setFixedSize(380, 60); },
         false},
        {"a long path shown by its end", [&](QWidget* p) { pathBox(p, Qt::LeftToRight); }, false},
        {"a long path shown by its end in a right-to-left screen", [&](QWidget* p) { pathBox(p, Qt::RightToLeft); },
         false},
        {"a long path scrolled back to its start", [&](QWidget* p) { pathBox(p, Qt::LeftToRight); }, true,
         scrolledToStart},
        {"a long path scrolled back to its start in a right-to-left screen",
         [&](QWidget* p) { pathBox(p, Qt::RightToLeft); }, true, scrolledToStart},
        {"a hidden label too small",
         [&](QWidget* p) {
             QLabel* l = label(p, longText);
             // Too small for its text, but hidden, so shownWidgets leaves it out and nothing is
             // reported.
             l->setFixedSize(10, 10);
             l->hide();
         },
         false},
    };
    for (const Case& c : cases) {
        QWidget root;
        // Every case is built in a fresh 400x300 root, so widgets from earlier cases never affect
        // later ones.
        root.resize(400, 300);
        c.build(&root);
        root.show();
        // The shown step runs after show(), once the path box is laid out and its scroll bar range
        // is known.
        if (c.shown)
            c.shown(&root);
        const QStringList found = findCutTexts(&root);
        // Only whether anything was found is compared; the findings are printed to explain a
        // failure.
        EXPECT_EQ(!found.isEmpty(), c.cut) << c.what << ": " << found.join(QStringLiteral("; ")).toStdString();
    }
}

} // namespace text_fit_check_test
