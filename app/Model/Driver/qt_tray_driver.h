#pragma once

#include "Model/DriverInterface/tray_driver_if.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

// The tray icon over QSystemTrayIcon; the menu is popped up by the listener's choice on
// a right click rather than by the system.
class QtTrayDriver final : public QObject, public TrayDriverIF {
    Q_OBJECT
public:
    QtTrayDriver();
    ~QtTrayDriver() override;

    void setIcon(const QString& iconPath) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void destroy() override;
    void setListener(TrayListener* listener) override { _listener = listener; }

    QMenu* menu() const { return _menu.get(); }

private:
    void ensureIcon();

    std::unique_ptr<QSystemTrayIcon> _icon;
    std::unique_ptr<QMenu> _menu;
    TrayListener* _listener = nullptr;
};
