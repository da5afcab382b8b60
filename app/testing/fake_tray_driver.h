/*
 * Keeps in public fields whatever the tray was last given; shown is set by setIcon and cleared
 * only by destroy.
 */
#pragma once

#include "Model/DriverInterface/tray_driver_if.h"

#include <QStringList>

// Records what the tray shows; tests click through the listener.
class FakeTrayDriver : public TrayDriverIF {
public:
    QString icon;
    QString toolTip;
    QList<TrayMenuItem> menu;
    bool shown = false;
    int popUps = 0;
    TrayListener* listener = nullptr;

    void setIcon(const QString& iconPath) override
    {
        icon = iconPath;
        shown = true;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(const QList<TrayMenuItem>& items) override { menu = items; }
    void popUpContextMenu() override { ++popUps; }
    void destroy() override { shown = false; }
    void setListener(TrayListener* l) override { listener = l; }

    // Searches the last menu by key and returns a pointer into menu, which goes stale when
    // setContextMenu replaces it; null when no item matches.
    const TrayMenuItem* item(const QString& key) const
    {
        for (const TrayMenuItem& candidate : menu)
            if (candidate.key == key)
                return &candidate;
        return nullptr;
    }
};
