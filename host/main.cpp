// The host program: prepares the process, opens the one top-level window (which
// starts the application library) and runs the event loop until that window closes.
#include "engine_project.h"
#include "host_window.h"
#include "process_arguments.h"
#include "window_frame.h"

#if defined(_WIN32)
#include "com_apartment.h"
#include "debug_console.h"
#endif

#include <QApplication>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <memory>

namespace {

// Runs while global objects are constructed, before any window can exist: the window
// gets the application's own frame and stays hidden until the application allows it.
struct ConfigureWindowPlugin {
    ConfigureWindowPlugin()
    {
        WindowFrame::instance().configure(WindowFrame::kCustomFrame | WindowFrame::kHiddenAtStartup);
    }
} const configureWindowPlugin;

} // namespace

int main(int argc, char** argv)
{
#if defined(__linux__)
    // Its memory, environment and descriptors (a projector's password, the log files) are closed
    // to the user's other processes, the converter's worker among them; root can still debug it.
    ::prctl(PR_SET_DUMPABLE, 0);
#endif
#if defined(_WIN32)
    SetUpConsole();
    ComApartment comApartment;
#endif
    // Taken before QApplication, which removes the options it knows (-style, -reverse, ...)
    // from argv: the application and a running instance get the arguments as given.
#if defined(_WIN32)
    auto arguments = CollectProcessArguments();
#else
    auto arguments = CollectProcessArguments(argc, argv);
#endif
    QApplication application(argc, argv);
    // Only the window's own close ends the program: a hidden window with a closing
    // dialog is still a running application.
    application.setQuitOnLastWindowClosed(false);
    // The same names as the version resource: they name the per-user application folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Marun Zelvo Corporation"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo Tavlo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.02"));

    auto window = std::make_unique<HostWindow>(BuildProject("data", ZT_ASSET_FOLDER, std::move(arguments)));
    if (!window->openWindow(QStringLiteral("tvl_app"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window->setQuitWhenClosed(true);
    application.exec();
    return 0;
}
