/*
 * Builds the custom title bar: a 16 px icon, the localized product name, a stretch, then a row of
 * two self-painted caption buttons whose clicks go to the shared window view model. The bar hands
 * left presses to the view model to start a drag and left double clicks to toggle maximize, then
 * passes each event on to QWidget. It paints a one-pixel divider along its bottom row.
 */
#include "UI/Widget/window_title_bar.h"

#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/app_theme.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// Width of each caption button; their height is the bar's kHeight, so the buttons fill the bar top
// to bottom.
constexpr int kButtonWidth = 46;

// A caption button drawn like the system's: a glyph that lights up under the mouse.
class CaptionButton : public QPushButton {
public:
    enum class Glyph { minimize, close };

    CaptionButton(Glyph glyph, QWidget* parent) : QPushButton(parent), _glyph(glyph)
    {
        setFixedSize(kButtonWidth, WindowTitleBar::kHeight);
        // Tab focus only, so a mouse click leaves no focus highlight on the button.
        setFocusPolicy(Qt::TabFocus);
        setFlat(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Focus shows only when it came by keyboard.
        const bool lit =
            underMouse() || isDown() || (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange));
        QColor ink = AppTheme::kLabel;
        if (lit) {
            // Close lights in its own hover colour at full strength, with brightness scaled by
            // 100/120 while held; minimize uses the general hover colour at 30% opacity, or 50%
            // while held.
            QColor fill = _glyph == Glyph::close ? AppTheme::kCloseHover : AppTheme::kHover;
            if (_glyph == Glyph::minimize)
                fill.setAlphaF(isDown() ? 0.5 : 0.3);
            else if (isDown())
                fill = fill.darker(120);
            painter.fillRect(rect(), fill);
            // White keeps the glyph readable on the close fill.
            if (_glyph == Glyph::close)
                ink = Qt::white;
        }
        painter.setPen(QPen(ink, 1.0));
        // Both glyphs are centred and 10 px across: one horizontal stroke for minimize, two
        // crossing diagonals for close.
        const QPointF c = QRectF(rect()).center();
        if (_glyph == Glyph::minimize) {
            painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        } else {
            painter.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
            painter.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() - 5, c.y() + 5));
        }
    }

private:
    Glyph _glyph;
};

} // namespace

WindowButtons::WindowButtons(std::shared_ptr<WindowButtonsViewModel> viewModel, QWidget* parent)
    : QWidget(parent), _viewModel(std::move(viewModel))
{
    // No margins or spacing, so the two buttons sit flush and the row is exactly 2 × 46 = 92 px
    // wide.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* minimize = new CaptionButton(CaptionButton::Glyph::minimize, this);
    minimize->setObjectName(QStringLiteral("minimizeButton"));
    minimize->setAccessibleName(QStringLiteral("Minimize"));
    auto* close = new CaptionButton(CaptionButton::Glyph::close, this);
    close->setObjectName(QStringLiteral("closeButton"));
    const auto texts = AppLocalizations::of(parent);
    // Falls back to an English name when no localizations are found from the parent.
    close->setAccessibleName(texts ? texts->lzdBtnClose() : QStringLiteral("Close"));
    row->addWidget(minimize);
    row->addWidget(close);
    // The buttons only forward clicks; what minimize and close do is decided by the view model.
    connect(minimize, &QPushButton::clicked, this, [this] { _viewModel->pressMinimize(); });
    connect(close, &QPushButton::clicked, this, [this] { _viewModel->pressClose(); });
}

WindowTitleBar::WindowTitleBar(std::shared_ptr<WindowButtonsViewModel> viewModel, QWidget* parent)
    : QWidget(parent), _viewModel(viewModel)
{
    setObjectName(QStringLiteral("WindowTitleBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The one-pixel bottom margin keeps the children off the row where paintEvent draws the
    // divider.
    row->setContentsMargins(8, 0, 0, 1);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(assetFilePath(QStringLiteral("assets/icons/32x32.png"))));
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("productName"));
    if (const auto texts = AppLocalizations::of(parent))
        name->setText(texts->lzdApplicationName());
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::kLabel.name()));
    row->addWidget(icon);
    row->addWidget(name);
    row->addStretch(1);
    // Top-aligned, so the caption buttons start at the bar's top edge.
    row->addWidget(new WindowButtons(std::move(viewModel), parent), 0, Qt::AlignTop);
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag; every press still goes on to QWidget.
    if (event->button() == Qt::LeftButton)
        _viewModel->startDragging();
    QWidget::mousePressEvent(event);
}

void WindowTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _viewModel->toggleMaximize();
    QWidget::mouseDoubleClickEvent(event);
}

void WindowTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(AppTheme::kDivider);
    // The last pixel row, height() - 1: row 31 of the 32 px bar.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
