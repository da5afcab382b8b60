#pragma once

#include <QList>
#include <QString>

// One entry of the tray's context menu; the driver reports clicks by id.
struct TrayMenuItem {
    QString key;
    QString label;
    bool enabled = true;
    bool isSeparator = false;
    int id = 0;

    bool operator==(const TrayMenuItem&) const = default;
};

// Hears the tray icon and its menu.
class TrayListener {
public:
    virtual ~TrayListener() = default;

    virtual void onTrayIconMouseDown() = 0;
    virtual void onTrayIconRightMouseDown() = 0;
    virtual void onTrayMenuItemClick(int id) = 0;
};

// The system tray icon with its context menu.
class TrayDriverIF {
public:
    virtual ~TrayDriverIF() = default;

    virtual void setIcon(const QString& iconPath) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    // At the mouse position, without bringing the application to the front.
    virtual void popUpContextMenu() = 0;
    virtual void destroy() = 0;
    virtual void setListener(TrayListener* listener) = 0;
};
