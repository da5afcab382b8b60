#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

// The host part of the window plug-in: configured once before any window exists, it
// takes the top-level window over when the window is created (system frame removed,
// centred on the screen under the mouse) and withholds showing until the application
// allows it. Process-wide because the application reaches it through a plain function
// table without context.
class WindowFrame {
public:
    enum Flag : unsigned {
        kCustomFrame = 1,
        kHiddenAtStartup = 2,
    };

    static WindowFrame& instance();

    void configure(unsigned flags);
    bool isConfigured() const { return configured_; }

    // Call before the native window is created, so the frame flag takes effect.
    void attach(QWidget& window);
    void detach(const QWidget& window);
    QWidget* window() const { return window_; }

    bool mayShow() const { return !(flags_ & kHiddenAtStartup) || showAllowed_; }
    void setShowAllowed(bool allowed) { showAllowed_ = allowed; }
    // Logical pixels; an empty size removes the limit.
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);
    void startDragging();

private:
    WindowFrame() = default;

    unsigned flags_ = 0;
    bool configured_ = false;
    bool showAllowed_ = false;
    QPointer<QWidget> window_;
};
