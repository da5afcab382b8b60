// A window platform for tests that activates a window only when the program asks
// (QWindow::requestActivate), never because it was shown: the offscreen platform activates
// every shown window, so there a test cannot tell a window that takes the keyboard from one
// that is merely given it. Like a display without a window manager, hiding the active window
// leaves none active. Windows paint into images; nothing is shown.
#include <QtGui/private/qgenericunixeventdispatcher_p.h>
#include <QtGui/private/qgenericunixfontdatabase_p.h>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformintegrationplugin.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>

namespace {

class Screen : public QPlatformScreen {
public:
    QRect geometry() const override { return {0, 0, 1920, 1080}; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_ARGB32_Premultiplied; }
    QDpi logicalDpi() const override { return {96, 96}; }
};

class BackingStore : public QPlatformBackingStore {
public:
    using QPlatformBackingStore::QPlatformBackingStore;
    QPaintDevice* paintDevice() override { return &_image; }
    void flush(QWindow*, const QRegion&, const QPoint&) override {}
    void resize(const QSize& size, const QRegion&) override
    {
        if (_image.size() != size)
            _image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    QImage toImage() const override { return _image; }

private:
    QImage _image;
};

class Window : public QPlatformWindow {
public:
    explicit Window(QWindow* window) : QPlatformWindow(window), _id(++lastId) {}

    WId winId() const override { return _id; }
    // Stacking and size hints mean nothing where nothing is shown; a raise is counted on the
    // window (property "raised") for the tests to see.
    void raise() override { window()->setProperty("raised", window()->property("raised").toInt() + 1); }
    void lower() override {}
    void propagateSizeHints() override {}

    void setVisible(bool visible) override
    {
        if (visible == _visible)
            return;
        _visible = visible;
        QPlatformWindow::setVisible(visible);
        if (visible && _activationAsked) {
            _activationAsked = false;
            activate(window());
        } else if (!visible && QGuiApplication::focusWindow() == window()) {
            activate(nullptr);
        }
    }

    // Asked before the window is shown, it is activated as it is shown (as a display server
    // would once the window is mapped).
    void requestActivateWindow() override
    {
        if (_visible)
            activate(window());
        else
            _activationAsked = true;
    }

private:
    static void activate(QWindow* window)
    {
        QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
    }

    static inline WId lastId = 0;
    WId _id;
    bool _visible = false;
    bool _activationAsked = false;
};

class Integration : public QPlatformIntegration {
public:
    void initialize() override { QWindowSystemInterface::handleScreenAdded(new Screen); }

    bool hasCapability(Capability capability) const override
    {
        switch (capability) {
        case ThreadedPixmaps:
        case MultipleWindows:
        case NonFullScreenWindows:
        case WindowActivation: return true;
        default: return QPlatformIntegration::hasCapability(capability);
        }
    }

    QPlatformWindow* createPlatformWindow(QWindow* window) const override { return new Window(window); }
    QPlatformBackingStore* createPlatformBackingStore(QWindow* window) const override
    {
        return new BackingStore(window);
    }
    QAbstractEventDispatcher* createEventDispatcher() const override { return createUnixEventDispatcher(); }
    QPlatformFontDatabase* fontDatabase() const override { return _fonts.get(); }

private:
    std::unique_ptr<QPlatformFontDatabase> _fonts = std::make_unique<QGenericUnixFontDatabase>();
};

} // namespace

class AskedActivationPlatform : public QPlatformIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "asked_activation.json")
public:
    using QPlatformIntegrationPlugin::create;
    QPlatformIntegration* create(const QString& key, const QStringList&) override
    {
        return key == QLatin1String("zt_asked_activation") ? new Integration : nullptr;
    }
};

#include "asked_activation_platform.moc"
