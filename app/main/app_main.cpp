// Entry point of the application library. Until the application has screens of its
// own it shows a plain root view with the product name and a way to close the window.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "host_app/window_frame_api.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

std::unique_ptr<QWidget> createRootView()
{
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    auto* title = new QLabel(QStringLiteral("Zelvo Tavlo"));
    QFont font = title->font();
    font.setPointSize(24);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    QObject::connect(close, &QPushButton::clicked, root.get(), [view = root.get()] { view->window()->close(); });
    layout->addWidget(close, 0, Qt::AlignHCenter);
    return root;
}

} // namespace

extern "C" ZT_EXPORT void zt_app_main(const std::vector<std::string>& arguments, AppBinding& binding)
{
    (void)arguments;
    binding.runApp(createRootView());
    // The window stays hidden until the application allows it; allow and show once
    // the root view is in place.
    if (const WindowFrameApi* api = lookUpWindowFrameApi()) {
        QTimer::singleShot(0, [api] {
            api->window->setShowAllowed(true);
            if (QWidget* window = api->window->windowHandle())
                window->show();
        });
    }
}
