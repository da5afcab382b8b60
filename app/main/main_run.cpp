#include "main/main_run.h"

#include "Utility/logger.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <exception>

QCoro::Task<> runMain(QStringList arguments, MainSteps steps)
{
    const Logger logger("main");
    const auto window = steps.window;
    QPointer<QObject> instance = steps.ensureSingleInstance(arguments, window);
    if (!instance) {
        steps.end(0);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await steps.setUpServices();
        steps.registerTray(window);
        steps.runApp(steps.createRootView(window));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The root's first frame is drawn on the event loop's next turn; from then on the
        // window may show.
        QTimer::singleShot(0, std::move(steps.markWindowReady));
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logger.error(std::string("Start-up failed: ") + error.what());
    } catch (...) {
        logger.error("Start-up failed: unknown error");
    }
    // Later starts must start anew rather than be handed to this process.
    delete instance.data();
    try {
        co_await steps.showStartUpError();
    } catch (const std::exception& error) {
        logger.error(std::string("The start-up error could not be shown: ") + error.what());
    }
    steps.end(kStartUpFailedExitCode);
}
