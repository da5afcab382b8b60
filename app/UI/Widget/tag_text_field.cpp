/*
 * Wraps a line edit as a tag field. An event filter on the edit drives the recent-tag list and its
 * keys. textEdited rolls back any edit that brings in a forbidden character and shows a timed
 * tooltip, and Return confirms the tag. The list and the tooltip are overlays on the top-level
 * window, placed just above the edit. Reading and storing the history run as coroutines on the
 * shared task runner; they reach the widget through a QPointer and touch it only while it exists.
 */
#include "UI/Widget/tag_text_field.h"

#include "UI/Widget/app_theme.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The height of one history row, which also sizes the list: the number of shown rows times 28 px.
constexpr int kRowHeight = 28;

// One recent tag in the list: grey under the pointer or while the arrow keys are on it; a press
// (not the release) chooses it.
class HistoryListItem : public QLabel {
public:
    // onSelected is called on a press and by select; it must not be empty, since neither call
    // checks it.
    HistoryListItem(const QString& tag, std::function<void()> onSelected)
        : QLabel(tag), _onSelected(std::move(onSelected))
    {
        setObjectName(QStringLiteral("tagHistoryItem"));
        setFixedHeight(kRowHeight);
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        paint();
    }

    void setHighlighted(bool highlighted)
    {
        _isHighlighted = highlighted;
        paint();
    }
    void select() { _onSelected(); }

protected:
    void enterEvent(QEnterEvent*) override
    {
        _isHovered = true;
        paint();
    }
    void leaveEvent(QEvent*) override
    {
        _isHovered = false;
        paint();
    }
    // Only the left button chooses a row; other buttons are swallowed without action.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            _onSelected();
    }

private:
    // The whole style sheet is rebuilt on each change; the row turns grey if either flag is set.
    void paint()
    {
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding-left: 8px; font-size: 13px; }")
                          .arg(_isHovered || _isHighlighted ? QStringLiteral("#E4E6EA") : QStringLiteral("white"),
                               AppTheme::kLabel.name()));
    }

    std::function<void()> _onSelected;
    bool _isHovered = false;
    bool _isHighlighted = false;
};

// A null list yields no rows, so callers can pass _historyList while no list is open.
QList<HistoryListItem*> itemsOf(QWidget* list)
{
    return list ? list->findChildren<HistoryListItem*>() : QList<HistoryListItem*>();
}

} // namespace

// The edit moves into this widget's layout. Its length limit and the event filter are set here, so
// its keys and focus changes reach eventFilter.
TagTextField::TagTextField(QLineEdit* controller, std::function<void(QString)> onConfirm,
                           std::shared_ptr<TagHistoryManager> manager, std::shared_ptr<BackgroundTasks> tasks,
                           QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _onConfirm(std::move(onConfirm)),
      _manager(std::move(manager)),
      _tasks(std::move(tasks)),
      _tooltipTimer(new QTimer(this)),
      _hideListTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("tagTextField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_controller);
    _controller->setMaxLength(TagHistoryManager::kMaxLength);
    _controller->installEventFilter(this);
    // No text key names the field.
    _controller->setAccessibleName(QStringLiteral("Tag"));
    connect(_controller, &QLineEdit::textEdited, this, &TagTextField::checkAndRemoveForbiddenWords);
    connect(_controller, &QLineEdit::returnPressed, this, &TagTextField::confirm);
    _tooltipTimer->setSingleShot(true);
    connect(_tooltipTimer, &QTimer::timeout, this, &TagTextField::hideMessageTooltip);
    _hideListTimer->setSingleShot(true);
    connect(_hideListTimer, &QTimer::timeout, this, &TagTextField::hideHistoryList);
    refreshLook();
}

// The overlays are children of the window, not of this widget, so they are deleted here. Both are
// QPointers, so an overlay already gone is a null delete.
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
    // std::exchange sets the flag and returns its old value, so only the first show starts the
    // read.
    if (std::exchange(_initStarted, true))
        return;
    // The recent tags are read once, after the first frame.
    QTimer::singleShot(0, this, [this] { _tasks->start(init(this, _manager), "tag history read"); });
}

QCoro::Task<> TagTextField::init(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager)
{
    // The await can outlast the widget; in that case self is null and the names are dropped.
    const QStringList names = co_await manager->init();
    if (self)
        self->_recentTags = names;
}

bool TagTextField::eventFilter(QObject* watched, QEvent* event)
{
    // Focus events are handled here and still passed on, so the edit sees them as well.
    if (watched == _controller && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        handleFocusChange(event->type() == QEvent::FocusIn);
    // A key the list takes is consumed here and never reaches the edit.
    if (watched == _controller && event->type() == QEvent::KeyPress && onListKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TagTextField::onListKey(QKeyEvent* event)
{
    // The focus stays in the field: the arrow keys walk the list, Enter chooses the row they
    // are on, Escape closes the list.
    const QList<HistoryListItem*> items = itemsOf(_historyList);
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (items.isEmpty()) {
            // With no list open, Down opens one if there are recent tags; Up, or Down with no
            // tags, goes on to the edit.
            if (_recentTags.isEmpty() || event->key() == Qt::Key_Up)
                return false;
            showHistoryList();
            return true;
        }
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // Example with three rows: from -1 either Down or Up gives 0, Up from 0 stays at 0, and
        // Down from 2 stays at 2.
        _highlighted = qBound(0, _highlighted + step, int(items.size()) - 1);
        for (int i = 0; i < items.size(); ++i)
            items.at(i)->setHighlighted(i == _highlighted);
        _historyList->ensureWidgetVisible(items.at(_highlighted), 0, 0);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no row highlighted, Enter goes on to the edit, whose returnPressed confirms the
        // typed text.
        if (_highlighted < 0 || _highlighted >= items.size())
            return false;
        items.at(_highlighted)->select();
        return true;
    case Qt::Key_Escape:
        if (items.isEmpty())
            return false;
        hideHistoryList();
        return true;
    default: return false;
    }
}

void TagTextField::handleFocusChange(bool hasFocus)
{
    // Gaining the focus with no recent tags also takes the else branch, which only starts the hide
    // timer.
    if (hasFocus && !_recentTags.isEmpty()) {
        _hideListTimer->stop();
        showHistoryList();
        // Focusing the field drops the confirmed look until the next confirm.
        _isConfirmedLook = false;
        refreshLook();
    } else {
        // The list goes 200 ms after the focus leaves; regaining the focus within that time stops
        // the timer.
        _hideListTimer->start(kHideListDelayMs);
    }
}

void TagTextField::showHistoryList()
{
    // Any open list is removed first, so repeated calls never stack lists, and the highlight
    // resets to -1.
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
        // Each row keeps its own copy of its tag. Choosing it writes the tag into the edit, closes
        // the list and confirms the tag.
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
    // Example: 8 recent tags give 5 × 28 = 140 px and scroll for the rest; 2 tags give 56 px.
    const int height = kRowHeight * qMin<int>(kVisibleRows, _recentTags.size());
    const QPoint topLeft = _controller->mapTo(overlayParent, QPoint(0, 0));
    // The list sits 2 px above the edit, in window coordinates, and is as wide as the edit.
    list->setGeometry(topLeft.x(), topLeft.y() - height - 2, _controller->width(), height);
    list->show();
    list->raise();
    _historyList = list;
}

void TagTextField::hideHistoryList()
{
    _highlighted = -1;
    // deleteLater is used rather than delete because this runs from inside a row's own press
    // handler, and that row belongs to the list.
    if (_historyList)
        _historyList->deleteLater();
    _historyList = nullptr;
}

void TagTextField::checkAndRemoveForbiddenWords(const QString& text)
{
    // A forbidden character rejects the whole edit: the text returns to the last accepted text
    // rather than losing only that character. Example: with "ab" accepted, pasting "c/d" at the
    // end restores "ab".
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
    // A tooltip already shown is replaced, and its timer starts again.
    delete _tooltip;
    QWidget* overlayParent = window();
    const auto lzd = AppLocalizations::of(this);
    // Without localizations the message is empty, and only the characters show.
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
    // _tooltip is a QPointer, so it reads null after this delete.
    delete _tooltip;
}

void TagTextField::confirm()
{
    // The tag is the text at the moment of the call; storing it runs on the task runner.
    _tasks->start(confirmTag(this, _manager, _controller->text()), "tag confirm");
}

QCoro::Task<> TagTextField::confirmTag(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager,
                                       QString tag)
{
    const QStringList names = co_await manager->onConfirmTag(std::move(tag));
    if (!self)
        co_return;
    // Reports the edit's text as it stands when storing finishes.
    self->_onConfirm(self->_controller->text());
    // The returned names are the ones the list offers the next time it opens.
    self->_recentTags = names;
    self->_isConfirmedLook = true;
    self->refreshLook();
}

void TagTextField::refreshLook()
{
    // A confirmed tag gets the highlight fill and an accent border; otherwise the fill is white
    // and the border transparent. A focused edit always shows the accent border.
    const QString fill = _isConfirmedLook ? AppTheme::kHighlight.name() : QStringLiteral("white");
    const QString frame = _isConfirmedLook ? AppTheme::kAccent.name() : QStringLiteral("transparent");
    _controller->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                              " padding: 0 6px; font-size: 13px; color: %3; }"
                                              "QLineEdit:focus { border: 1px solid %4; }")
                                   .arg(fill, frame, AppTheme::kLabel.name(), AppTheme::kAccent.name()));
}
