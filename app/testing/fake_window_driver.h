/*
 * Keeps window state in public fields that the getters return unchanged. show, hide, restore,
 * minimize, close, maximizeOrRestore, startDragging, setSize and setFrame append to calls, while
 * the title, size-limit and effect setters only store their value. Callbacks passed to whenReady
 * before markReady queue in waiting and run on markReady if their context object still exists;
 * after that they run at once.
 */
#pragma once

#include "Model/DriverInterface/window_driver_if.h"

#include <QPointer>
#include <QStringList>

// Records the window operations; the window is "ready" once markReady is called.
class FakeWindowDriver : public WindowDriverIF {
public:
    QStringList calls;
    bool ready = false;
    bool visible = false;
    bool minimized = false;
    QSize currentSize{1280, 720};
    QSize minimum;
    QSize maximum;
    QString currentTitle = QStringLiteral("tvl_app");
    QRect rect{10, 10, 1280, 720};
    // One 1920x1080 screen whose second rectangle is 40 pixels shorter, at a factor of 1.0.
    QList<ScreenInfo> screenList{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}};
    QColor effect;
    // A QPointer turns null when its object is destroyed, which markReady checks before calling.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    void markReady()
    {
        ready = true;
        // exchange empties waiting before any callback runs, so a callback that calls whenReady
        // runs at once, since ready is already true, instead of adding to the list being walked.
        for (auto& [context, callback] : std::exchange(waiting, {}))
            if (context)
                callback();
    }

    void whenReady(QObject* context, std::function<void()> callback) override
    {
        // Once ready, the context is ignored and the callback runs synchronously inside whenReady.
        if (ready)
            callback();
        else
            waiting.emplace_back(context, std::move(callback));
    }
    bool isReady() const override { return ready; }
    void show() override
    {
        calls << "show";
        visible = true;
    }
    void hide() override
    {
        calls << "hide";
        visible = false;
    }
    void restore() override
    {
        calls << "restore";
        minimized = false;
    }
    void minimize() override
    {
        calls << "minimize";
        minimized = true;
    }
    void close() override { calls << "close"; }
    void maximizeOrRestore() override { calls << "maximizeOrRestore"; }
    void startDragging() override { calls << "startDragging"; }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    void setSize(QSize size) override
    {
        calls << QStringLiteral("setSize %1x%2").arg(size.width()).arg(size.height());
        currentSize = size;
    }
    void setMinimumSize(QSize size) override { minimum = size; }
    void setMaximumSize(QSize size) override { maximum = size; }
    QSize size() const override { return currentSize; }
    void setTitle(const QString& title) override { currentTitle = title; }
    QString title() const override { return currentTitle; }
    QRect rectangle() const override { return rect; }
    QList<ScreenInfo> screens() const override { return screenList; }
    void setFrame(QPoint topLeft, QSize size) override
    {
        // Only the top-left goes into the call text; the size is stored in both rect and
        // currentSize, so size() reflects it too.
        calls << QStringLiteral("setFrame %1,%2").arg(topLeft.x()).arg(topLeft.y());
        rect = QRect(topLeft, size);
        currentSize = size;
    }
    void setBackgroundEffect(QColor color, bool dark) override
    {
        Q_UNUSED(dark);
        effect = color;
    }
};
