// Entry point of the application library: the start-up sequence. Until the application has
// screens of its own it shows a plain root view with the product name and a way to close
// the window.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "host_app/window_frame_api.h"
#include "main/app_window.h"
#include "main/start_up.h"
#include "Utility/background_tasks.h"

#include <QCoreApplication>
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

// Each step ends before the next begins.
QCoro::Task<> runMain(std::vector<std::string> arguments, AppBinding& binding)
{
    QStringList forwarded;
    for (const std::string& argument : arguments)
        forwarded.append(QString::fromStdString(argument));
    const auto window = createAppWindow();
    if (!ensureSingleInstance(forwarded, window)) {
        QCoreApplication::exit(0);
        co_return;
    }
    co_await setUpServices(productionServiceFactories());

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

// Owns the start-up run for the life of the application object.
class MainRun : public QObject {
public:
    explicit MainRun(QObject* parent) : QObject(parent) {}
    BackgroundTasks tasks{Logger("main")};
};

} // namespace

extern "C" ZT_EXPORT void zt_app_main(const std::vector<std::string>& arguments, AppBinding& binding)
{
    auto* run = new MainRun(QCoreApplication::instance());
    run->tasks.start(runMain(arguments, binding), "The application start-up");
}
