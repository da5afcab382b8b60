/*
 * Builds the frameless modal notification dialog and the free functions that show its standard
 * forms. The constructor lays out an optional icon beside the caller's content, above a painted
 * button strip; callers then fill the strip with buttons whose actions call done().
 * runNotificationDialog opens the dialog, awaits its finished signal and schedules its deletion,
 * and every show helper goes through it. Escape and window-close requests are swallowed, so only
 * done() ends the dialog.
 */
#include "UI/Widget/Dialog/common_notification_dialog.h"

#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/Dialog/dialog_keyboard.h"
#include "UI/Widget/app_theme.h"
#include "Utility/asset_file.h"
#include "Utility/logger.h"
#include "l10n/app_localizations.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kDialogWidth = 420;
constexpr int kRadius = 8;
constexpr int kIconSize = 32;

// Looks up the text table for the context widget; Q_ASSERT_X checks it only in debug builds.
std::shared_ptr<const AppLocalizations> textsOf(QWidget* context)
{
    auto texts = AppLocalizations::of(context);
    Q_ASSERT_X(texts, "dialog", "the context has no text table");
    return texts;
}

// Background of the button row: it fills the strip colour with a square top and bottom corners
// rounded by kRadius, then draws the divider along its top edge.
class ButtonStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF area = rect();
        // Square top, rounded bottom to follow the dialog's corners.
        path.moveTo(area.topLeft());
        path.lineTo(area.topRight());
        path.lineTo(area.right(), area.bottom() - kRadius);
        // The corner is the control point of the curve, so with kRadius 8 the curve starts 8 px
        // above the bottom-right corner and ends 8 px left of it.
        path.quadTo(area.bottomRight(), QPointF(area.right() - kRadius, area.bottom()));
        path.lineTo(area.left() + kRadius, area.bottom());
        path.quadTo(area.bottomLeft(), QPointF(area.left(), area.bottom() - kRadius));
        path.closeSubpath();
        painter.fillPath(path, AppTheme::kDialogStrip);
        painter.setPen(AppTheme::kDivider);
        painter.drawLine(area.topLeft(), area.topRight());
    }
};

} // namespace

NotificationDialog::NotificationDialog(QWidget* context, DialogType type, QWidget* content)
    : NotificationDialog(context, std::optional<DialogType>(type), content)
{
}

NotificationDialog::NotificationDialog(QWidget* context, QWidget* content)
    : NotificationDialog(context, std::optional<DialogType>(), content)
{
}

// The public constructors delegate here, and an empty type leaves out the icon. The dialog is
// parented to the context's top-level window, which showEvent centres it over; a null context
// gives an unparented dialog.
NotificationDialog::NotificationDialog(QWidget* context, std::optional<DialogType> type, QWidget* content)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      _content(content),
      _keyboard(new DialogKeyboard(this, [this] { return firstControl(); }))
{
    setObjectName(QStringLiteral("NotificationDialog"));
    // The translucent background lets the rounded rectangle from paintEvent form the window's
    // visible shape, with the corners outside it transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setFixedWidth(kDialogWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 24, 24, 20);
    body->setSpacing(16);
    if (type) {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("dialogIcon"));
        icon->setFixedSize(kIconSize, kIconSize);
        icon->setScaledContents(true);
        icon->setPixmap(QPixmap(assetFilePath(dialogIconAsset(*type))));
        icon->setProperty("asset", dialogIconAsset(*type));
        body->addWidget(icon, 0, Qt::AlignTop);
    }
    // Stretch factor 1 gives the content all the width the icon leaves.
    body->addWidget(content, 1);
    outer->addLayout(body);

    auto* strip = new ButtonStrip;
    // _strip is the layout inside the strip widget; buttonStrip() and addButtonPair both add to
    // it.
    _strip = new QHBoxLayout(strip);
    _strip->setContentsMargins(16, 12, 16, 12);
    _strip->setSpacing(12);
    outer->addWidget(strip);
}

// The stretches on both sides centre the pair.
void NotificationDialog::addButtonPair(QPushButton* ok, QPushButton* cancel)
{
    _strip->addStretch(1);
    _strip->addWidget(ok);
    _strip->addWidget(cancel);
    _strip->addStretch(1);
    _keyboard->setCancelButton(cancel);
}

QWidget* NotificationDialog::firstControl() const
{
    // Returns the first enabled default button found among all descendants, or null when every
    // default button is disabled, as a DialogButtonWin without an action is.
    for (auto* button : findChildren<QPushButton*>())
        if (button->isDefault() && button->isEnabled())
            return button;
    return nullptr;
}

// QDialog::reject would end the dialog with Rejected; this empty override leaves done() as the
// only way out.
void NotificationDialog::reject()
{
    // Escape does not close the dialog.
}

void NotificationDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the dialog open on a window-close request such as Alt+F4.
    event->ignore();
}

void NotificationDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppTheme::kDivider);
    painter.setBrush(Qt::white);
    // The half-pixel inset puts the 1 px pen on pixel centres, so the border is crisp and not
    // clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void NotificationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Wrapped messages grow the dialog downwards at its fixed width.
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(kDialogWidth) : sizeHint().height();
    // minimumSizeHint is the lower bound: a heightForWidth of 150 with a minimum of 180 gives a
    // 420×180 dialog.
    resize(kDialogWidth, qMax(height, minimumSizeHint().height()));
    // Centring happens on each show after the size is final, so the grown dialog is still centred
    // over its owner window.
    if (QWidget* owner = parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(owner->geometry().center());
        move(frame.topLeft());
    }
}

QWidget* dialogMessageLabel(const QString& message)
{
    auto* label = new QLabel(message);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    // Plain text keeps markup characters in a message from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    return label;
}

QCoro::Task<bool> runNotificationDialog(NotificationDialog* dialog)
{
    // The guard tells whether the dialog still exists once the await resumes.
    QPointer<NotificationDialog> guard(dialog);
    // open() shows the dialog window-modally and returns at once, unlike exec(), so the coroutine
    // suspends instead of running a nested event loop.
    dialog->open();
    // finished carries the code passed to done(); Accepted maps to true and any other code to
    // false.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

namespace {

// A single default OK button aligned right: one stretch before it and none after.
void addOkButton(NotificationDialog* dialog, const QString& label)
{
    // Pressing the button ends the dialog with Accepted.
    auto* ok = new DialogOkButtonWin([dialog] { dialog->done(QDialog::Accepted); }, label);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    dialog->buttonStrip()->addStretch(1);
    dialog->buttonStrip()->addWidget(ok);
}

} // namespace

QCoro::Task<bool> showNotificationDialogOneButton(QWidget* context, DialogType type, QString message, bool isPositive)
{
    // Only the positive form is in use: OK closes the dialog with true.
    Q_UNUSED(isPositive);
    const auto texts = textsOf(context);
    auto* dialog = new NotificationDialog(context, type, dialogMessageLabel(message));
    addOkButton(dialog, texts->lzdBtnOk());
    const bool closed = co_await runNotificationDialog(dialog);
    Q_UNUSED(closed);
    // Completes with true once the dialog has closed, whatever code it closed with.
    co_return true;
}

QCoro::Task<bool> showNotificationDialogTwoButton(QWidget* context, QString message, QString cancelLabel,
                                                  QString okLabel)
{
    // Always shows the warning icon. OK ends the dialog with Accepted and Cancel with Rejected,
    // which runNotificationDialog turns into true and false.
    auto* dialog = new NotificationDialog(context, DialogType::warning, dialogMessageLabel(message));
    auto* ok = new DialogOkButtonWin([dialog] { dialog->done(QDialog::Accepted); }, okLabel);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new DialogCancelButtonWin([dialog] { dialog->done(QDialog::Rejected); }, cancelLabel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    dialog->addButtonPair(ok, cancel);
    const bool accepted = co_await runNotificationDialog(dialog);
    co_return accepted;
}

QString internalErrorMessage(const QString& appErrorText, ErrorCode code)
{
    // For example, an error text "Error" and a code numbered 12 give "Error 12".
    return appErrorText + QLatin1Char(' ') + QString::number(errorCodeNumber(code));
}

QCoro::Task<bool> showInternalErrorNotificationDialog(QWidget* context, ErrorCode code)
{
    const auto texts = textsOf(context);
    const bool result = co_await showNotificationDialogOneButton(
        context, DialogType::error, internalErrorMessage(texts->lzdErrStrAppError(), code));
    co_return result;
}

QCoro::Task<bool> showLocationDialog(QWidget* context)
{
    const auto texts = textsOf(context);
    // The content is a column holding the message and the link, not a single label.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(dialogMessageLabel(texts->lzdMessageLocationIsOff()));
    // ms-settings: is the Windows settings URI scheme. The translated text is HTML-escaped because
    // the label renders rich text.
    auto* link = new QLabel(QStringLiteral("<a href=\"ms-settings:privacy-location\" style=\"color:%1;\">%2</a>")
                                .arg(AppTheme::kLink.name(), texts->lzdOpenSetting().toHtmlEscaped()));
    link->setObjectName(QStringLiteral("settingsLink"));
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    // The keyboard flag lets the link take focus with Tab and be activated from the keyboard as
    // well as the mouse.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setAlignment(Qt::AlignLeft);
    QObject::connect(link, &QLabel::linkActivated, link, [](const QString& url) {
        // openUrl returns false when nothing handles the URL; the failure is only logged and the
        // dialog stays open.
        if (!QDesktopServices::openUrl(QUrl(url)))
            Logger("NotificationDialog").error("Failed to open the location settings: " + url.toStdString());
    });
    column->addWidget(link);

    auto* dialog = new NotificationDialog(context, DialogType::information, content);
    addOkButton(dialog, texts->lzdBtnOk());
    const bool closed = co_await runNotificationDialog(dialog);
    Q_UNUSED(closed);
    // Completes with true whatever code the dialog closed with.
    co_return true;
}
