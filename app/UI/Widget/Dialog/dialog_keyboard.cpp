/*
 * Hands keyboard focus to a dialog as it opens and back to the window beneath as it closes,
 * through an event filter on that one dialog. A show the application itself makes records the
 * current focus widget, raises and activates the dialog, and focuses the first control one
 * event-loop turn later. A hide the application makes sends the focus to the recorded widget, or
 * else to focusHome's choice. Escape is always consumed and clicks the cancel button only when one
 * is set, enabled and visible.
 */
#include "UI/Widget/Dialog/dialog_keyboard.h"

#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/segment_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

DialogKeyboard::DialogKeyboard(QDialog* dialog, std::function<QWidget*()> firstControl)
    : QObject(dialog), _dialog(dialog), _firstControl(std::move(firstControl))
{
    // The dialog is also the parent, so this filter is deleted along with it.
    dialog->installEventFilter(this);
}

namespace {

// Where the focus goes back in the window under the dialog: the widget it last focused, as the
// window remembers it while inactive, or else the connection code field.
QWidget* focusHome(QWidget* owner)
{
    if (!owner)
        return nullptr;
    QWidget* window = owner->window();
    // An inactive window still reports its last focus child here; a hidden one is passed over so
    // the focus never lands on something unseen.
    if (QWidget* remembered = window->focusWidget(); remembered && remembered->isVisible())
        return remembered;
    const auto* code = window->findChild<ConnectionCodeField*>();
    return code && code->isVisible() ? code->input() : nullptr;
}

} // namespace

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _dialog)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // Spontaneous show and hide events come from the window system, such as minimising, so
        // they leave the focus alone.
        if (!event->spontaneous())
            opened();
        break;
    case QEvent::Hide:
        if (!event->spontaneous())
            closed();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (_cancel && _cancel->isEnabled() && _cancel->isVisible())
                _cancel->click();
            // Consumed even without a cancel button, so QDialog never sees the Escape and never
            // rejects on its own.
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void DialogKeyboard::opened()
{
    QWidget* focused = QApplication::focusWidget();
    _returnTo = focused ? focused : focusHome(_dialog->parentWidget());
    _dialog->raise();
    _dialog->activateWindow();
    // Deferred one event-loop turn; the dialog may already be closed by then, hence the visibility
    // check.
    QTimer::singleShot(0, this, [this] {
        if (!_dialog->isVisible())
            return;
        if (!_dialog->isActiveWindow())
            _dialog->activateWindow();
        if (QWidget* first = _firstControl ? _firstControl() : nullptr)
            first->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void DialogKeyboard::closed()
{
    QWidget* target = _returnTo && _returnTo->isVisible() ? _returnTo.data() : focusHome(_dialog->parentWidget());
    // A target inside the hiding dialog would keep the focus in it, so none is set.
    if (!target || _dialog->isAncestorOf(target))
        return;
    target->window()->activateWindow();
    target->setFocus(Qt::ActiveWindowFocusReason);
}
