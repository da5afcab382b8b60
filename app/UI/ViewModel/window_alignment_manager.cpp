/*
 * Computes and applies window placement from the screens the window driver reports. The public
 * setters pick an alignment and a fixed logical size, startAlignment defers the work to the event
 * loop, and applyAlignment reads the screens and the current rectangle, gets the top-left from
 * alignedTopLeft and sets the frame.
 */
#include "UI/ViewModel/window_alignment_manager.h"

#include "l10n/app_locale.h"

#include <QLocale>
#include <QTimer>

namespace {

// True when r lies wholly inside frame with the edges included, so a rectangle touching the
// boundary still counts.
bool holds(const QRect& frame, const QRect& r)
{
    return r.left() >= frame.left() && r.right() <= frame.right() && r.top() >= frame.top() &&
           r.bottom() <= frame.bottom();
}

} // namespace

void WindowAlignmentManager::startAlignment(std::shared_ptr<WindowDriverIF> window, Alignment alignment, QSize size)
{
    // The lambda holds the shared window driver, which keeps it alive until the zero-delay timer
    // fires.
    QTimer::singleShot(0, [window = std::move(window), alignment, size] { applyAlignment(*window, alignment, size); });
}

void WindowAlignmentManager::setAppBodyAlignment(std::shared_ptr<WindowDriverIF> window)
{
    startAlignment(std::move(window), appBodyAlignment(QLocale::system().name()), kAppBodySize);
}

void WindowAlignmentManager::setInitWizardAlignment(std::shared_ptr<WindowDriverIF> window)
{
    startAlignment(std::move(window), Alignment::center, kInitWizardSize);
}

WindowAlignmentManager::Alignment WindowAlignmentManager::appBodyAlignment(const QString& systemLocaleName)
{
    // AppLocale replaces the deprecated codes, so "iw" counts as "he".
    const QString language = AppLocale::fromLanguageTag(systemLocaleName).languageCode();
    // Any other language code, including an empty one, gives bottomRight.
    return language == QLatin1String("he") || language == QLatin1String("ar") ? Alignment::bottomLeft
                                                                              : Alignment::bottomRight;
}

std::optional<QPoint> WindowAlignmentManager::alignedTopLeft(const QList<ScreenInfo>& screens, QRect windowRect,
                                                             Alignment alignment, QSize size)
{
    if (screens.isEmpty())
        return std::nullopt;
    const ScreenInfo* screen = &screens.first();
    // A window straddling two screens matches none of them and falls back to the first listed
    // screen.
    for (const ScreenInfo& candidate : screens) {
        if (holds(candidate.frame, windowRect)) {
            screen = &candidate;
            break;
        }
    }
    // Edges as exclusive coordinates, so the window's outer edge meets the work area's.
    const QRect& v = screen->visibleFrame;
    const double right = v.x() + v.width();
    const double bottom = v.y() + v.height();
    // The logical size is scaled to the screen's pixels: 532×645 at scale 1.5 gives 798×967.5, so
    // on a visible frame of (0,0,1920,1040) bottomRight yields (1122, 73) and center yields (561,
    // 36).
    const double w = size.width() * screen->scaleFactor;
    const double h = size.height() * screen->scaleFactor;
    switch (alignment) {
    case Alignment::bottomRight: return QPoint(qRound(right - w), qRound(bottom - h));
    case Alignment::bottomLeft: return QPoint(v.x(), qRound(bottom - h));
    case Alignment::center: return QPoint(qRound(v.x() + (v.width() - w) / 2), qRound(v.y() + (v.height() - h) / 2));
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

void WindowAlignmentManager::applyAlignment(WindowDriverIF& window, Alignment alignment, QSize size)
{
    // Without screens the window is not moved.
    if (const auto topLeft = alignedTopLeft(window.screens(), window.rectangle(), alignment, size))
        window.setFrame(*topLeft, size);
}
