#include "UI/Widget/tag_text_field.h"

#include "UI/Widget/app_theme.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 28;

// One recent tag in the list: grey under the pointer; a press (not the release) chooses it.
class HistoryListItem : public QLabel {
public:
    HistoryListItem(const QString& tag, std::function<void()> onSelected)
        : QLabel(tag), _onSelected(std::move(onSelected))
    {
        setObjectName(QStringLiteral("tagHistoryItem"));
        setFixedHeight(kRowHeight);
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        paint(false);
    }

protected:
    void enterEvent(QEnterEvent*) override { paint(true); }
    void leaveEvent(QEvent*) override { paint(false); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            _onSelected();
    }

private:
    void paint(bool hovered)
    {
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding-left: 8px; font-size: 13px; }")
                          .arg(hovered ? QStringLiteral("#E4E6EA") : QStringLiteral("white"), AppTheme::kLabel.name()));
    }

    std::function<void()> _onSelected;
};

} // namespace

TagTextField::TagTextField(QLineEdit* controller, std::function<void(QString)> onConfirm,
                           std::shared_ptr<TagHistoryManager> manager, std::shared_ptr<BackgroundTasks> tasks,
                           QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _onConfirm(std::move(onConfirm))
    , _manager(std::move(manager))
    , _tasks(std::move(tasks))
    , _tooltipTimer(new QTimer(this))
    , _hideListTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("tagTextField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_controller);
    _controller->setMaxLength(TagHistoryManager::kMaxLength);
    _controller->installEventFilter(this);
    connect(_controller, &QLineEdit::textEdited, this, &TagTextField::checkAndRemoveForbiddenWords);
    connect(_controller, &QLineEdit::returnPressed, this, &TagTextField::confirm);
    _tooltipTimer->setSingleShot(true);
    connect(_tooltipTimer, &QTimer::timeout, this, &TagTextField::hideMessageTooltip);
    _hideListTimer->setSingleShot(true);
    connect(_hideListTimer, &QTimer::timeout, this, &TagTextField::hideHistoryList);
    refreshLook();
}

TagTextField::~TagTextField()
{
    delete _historyList;
    delete _tooltip;
}

QString TagTextField::tooltipText(const QString& cannotUseText)
{
    return cannotUseText + QStringLiteral("\n\\ \u00A5 / : * ? \" < > | .");
}

void TagTextField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(_initStarted, true))
        return;
    // The recent tags are read once, after the first frame.
    QTimer::singleShot(0, this, [this] { _tasks->start(init(this, _manager), "tag history read"); });
}

QCoro::Task<> TagTextField::init(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager)
{
    const QStringList names = co_await manager->init();
    if (self)
        self->_recentTags = names;
}

bool TagTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _controller && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        handleFocusChange(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void TagTextField::handleFocusChange(bool hasFocus)
{
    if (hasFocus && !_recentTags.isEmpty()) {
        _hideListTimer->stop();
        showHistoryList();
        _isConfirmedLook = false;
        refreshLook();
    } else {
        _hideListTimer->start(kHideListDelayMs);
    }
}

void TagTextField::showHistoryList()
{
    hideHistoryList();
    QWidget* overlayParent = window();
    auto* list = new QScrollArea(overlayParent);
    list->setObjectName(QStringLiteral("tagHistoryList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWidgetResizable(true);
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QString& tag : _recentTags) {
        column->addWidget(new HistoryListItem(tag, [this, tag] {
            _controller->setText(tag);
            hideHistoryList();
            confirm();
        }));
    }
    list->setWidget(rows);
    auto* shadow = new QGraphicsDropShadowEffect(list);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    list->setGraphicsEffect(shadow);
    const int height = kRowHeight * qMin<int>(kVisibleRows, _recentTags.size());
    const QPoint topLeft = _controller->mapTo(overlayParent, QPoint(0, 0));
    list->setGeometry(topLeft.x(), topLeft.y() - height - 2, _controller->width(), height);
    list->show();
    list->raise();
    _historyList = list;
}

void TagTextField::hideHistoryList()
{
    if (_historyList)
        _historyList->deleteLater();
    _historyList = nullptr;
}

void TagTextField::checkAndRemoveForbiddenWords(const QString& text)
{
    const QString accepted = TagHistoryManager::containsForbiddenCharacter(text) ? _lastAccepted : text;
    _lastAccepted = accepted;
    if (accepted == text)
        return;
    _controller->setText(accepted);
    _controller->setCursorPosition(accepted.size());
    showMessageTooltip();
}

void TagTextField::showMessageTooltip()
{
    _tooltipTimer->stop();
    delete _tooltip;
    QWidget* overlayParent = window();
    const auto lzd = AppLocalizations::of(this);
    auto* tooltip = new QLabel(tooltipText(lzd ? lzd->lzdCapCannotUseThe() : QString()), overlayParent);
    tooltip->setObjectName(QStringLiteral("tagTooltip"));
    tooltip->setTextFormat(Qt::PlainText);
    tooltip->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid %1; color: %2; padding: 6px;"
                                          " font-size: 12px; }")
                               .arg(AppTheme::kDivider.name(), AppTheme::kLabel.name()));
    tooltip->adjustSize();
    const QPoint topLeft = _controller->mapTo(overlayParent, QPoint(0, 0));
    tooltip->move(topLeft.x(), topLeft.y() - tooltip->height() - 2);
    tooltip->show();
    tooltip->raise();
    _tooltip = tooltip;
    _tooltipTimer->start(kTooltipMs);
}

void TagTextField::hideMessageTooltip()
{
    _tooltipTimer->stop();
    delete _tooltip;
}

void TagTextField::confirm()
{
    _tasks->start(confirmTag(this, _manager, _controller->text()), "tag confirm");
}

QCoro::Task<> TagTextField::confirmTag(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager,
                                       QString tag)
{
    const QStringList names = co_await manager->onConfirmTag(std::move(tag));
    if (!self)
        co_return;
    self->_onConfirm(self->_controller->text());
    self->_recentTags = names;
    self->_isConfirmedLook = true;
    self->refreshLook();
}

void TagTextField::refreshLook()
{
    const QString fill = _isConfirmedLook ? AppTheme::kHighlight.name() : QStringLiteral("white");
    const QString frame = _isConfirmedLook ? AppTheme::kAccent.name() : QStringLiteral("transparent");
    _controller->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                              " padding: 0 6px; font-size: 13px; color: %3; }"
                                              "QLineEdit:focus { border: 1px solid %4; }")
                                   .arg(fill, frame, AppTheme::kLabel.name(), AppTheme::kAccent.name()));
}
