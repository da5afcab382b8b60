// Stand-in application library for the host's tests. Its root widget carries what the
// host handed over; with "--report-and-close" first it also prints what it sees of the
// window and then closes it.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "host_app/plugin_registrar.h"
#include "host_app/window_frame_api.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

QStringList toList(const std::vector<std::string>& values)
{
    QStringList result;
    for (const auto& value : values)
        result << QString::fromStdString(value);
    return result;
}

void reportAndClose()
{
    const WindowFrameApi* api = lookUpWindowFrameApi();
    QWidget* window = api ? api->window->windowHandle() : nullptr;
    if (!window) {
        std::puts("window=none");
        // Exit code 3 tells a missing window apart from success (0) and from the host's
        // missing-library code (1).
        std::exit(3);
    }
    auto* root = window->findChild<QWidget*>(QStringLiteral("test_app_root"));
    std::printf("loaded=%d\n", api->window->isLoaded() ? 1 : 0);
    std::printf("title=%s\n", qPrintable(window->windowTitle()));
    std::printf("frameless=%d\n", window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 1 : 0);
    std::printf("visible=%d\n", window->isVisible() ? 1 : 0);
    std::printf("size=%dx%d\n", window->width(), window->height());
    std::printf("plugins=%s\n", qPrintable(root->property("plugins").toStringList().join(',')));
    // Joining with "][" inside the outer brackets turns {"a", "b c"} into [a][b c]; an empty list
    // gives [].
    std::printf("arguments=[%s]\n", qPrintable(root->property("arguments").toStringList().join("][")));
    std::printf("assets=%s\n", qPrintable(root->property("assetsPath").toString()));
    // The report is flushed before the window closes and the process ends, so the parent reads the
    // whole report.
    std::fflush(stdout);
    window->close();
}

} // namespace

// The host calls this unmangled entry point. It builds a label as the root widget, records on it
// what was handed over, and gives ownership to binding.runApp.
extern "C" ZT_EXPORT void zt_app_main(const std::vector<std::string>& arguments, AppBinding& binding)
{
    auto root = std::make_unique<QLabel>(QStringLiteral("test app"));
    root->setObjectName(QStringLiteral("test_app_root"));
    root->setProperty("arguments", toList(arguments));
    root->setProperty("plugins", toList(binding.plugins().names()));
    root->setProperty("assetsPath", QString::fromStdString(binding.assetsPath()));
    if (!arguments.empty() && arguments.front() == "--report-and-close")
        QTimer::singleShot(0, reportAndClose);
    binding.runApp(std::move(root));
}
