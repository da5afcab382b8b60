/*
 * Drives a tray icon and its context menu, forwarding clicks and menu choices to a TrayListener.
 * The icon is made lazily by setIcon or setToolTip, while the menu exists from construction;
 * setContextMenu rebuilds it and popUpContextMenu shows it at the cursor.
 */
#include "Model/Driver/qt_tray_driver.h"

#include <QCursor>

QtTrayDriver::QtTrayDriver() : _menu(std::make_unique<QMenu>()) {}

QtTrayDriver::~QtTrayDriver() = default;

void QtTrayDriver::ensureIcon()
{
    // Created once, so the activated connection is made only once.
    if (_icon)
        return;
    _icon = std::make_unique<QSystemTrayIcon>();
    connect(_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Clicks before setListener are dropped.
        if (!_listener)
            return;
        if (reason == QSystemTrayIcon::Trigger)
            _listener->onTrayIconMouseDown();
        else if (reason == QSystemTrayIcon::Context)
            _listener->onTrayIconRightMouseDown();
    });
}

void QtTrayDriver::setIcon(const QString& iconPath)
{
    ensureIcon();
    _icon->setIcon(QIcon(iconPath));
    _icon->show();
}

void QtTrayDriver::setToolTip(const QString& toolTip)
{
    ensureIcon();
    _icon->setToolTip(toolTip);
}

void QtTrayDriver::setContextMenu(const QList<TrayMenuItem>& items)
{
    _menu->clear();
    for (const TrayMenuItem& item : items) {
        if (item.isSeparator) {
            _menu->addSeparator();
            continue;
        }
        QAction* action = _menu->addAction(item.label);
        action->setObjectName(item.key);
        action->setEnabled(item.enabled);
        const int id = item.id;
        // Each action reports the item's own id, so separators do not shift the ids.
        connect(action, &QAction::triggered, this, [this, id] {
            if (_listener)
                _listener->onTrayMenuItemClick(id);
        });
    }
}

void QtTrayDriver::popUpContextMenu()
{
    _menu->popup(QCursor::pos());
}

void QtTrayDriver::destroy()
{
    // The icon goes but the menu stays, ready for a later setIcon.
    _icon.reset();
    _menu->hide();
}
