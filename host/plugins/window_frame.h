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
    bool isConfigured() const { return _configured; }

    // Call before the native window is created, so the frame flag takes effect.
    void attach(QWidget& window);
    void detach(const QWidget& window);
    QWidget* window() const { return _window; }

    bool mayShow() const { return !(_flags & kHiddenAtStartup) || _showAllowed; }
    void setShowAllowed(bool allowed) { _showAllowed = allowed; }
    // Logical pixels; an empty size removes the limit.
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);
    void startDragging();

private:
    WindowFrame() = default;

    unsigned _flags = 0;
    bool _configured = false;
    bool _showAllowed = false;
    QPointer<QWidget> _window;
};
