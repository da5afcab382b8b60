// Entry point of the application library: the start-up sequence over the application's own
// steps.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "main/application_steps.h"
#include "main/main_run.h"
#include "Utility/background_tasks.h"

#include <QCoreApplication>

namespace {

// Owns the start-up run for the life of the application object.
class MainRun : public QObject {
public:
    explicit MainRun(QObject* parent) : QObject(parent) {}
    BackgroundTasks tasks{Logger("main")};
};

} // namespace

extern "C" ZT_EXPORT void zt_app_main(const std::vector<std::string>& arguments, AppBinding& binding)
{
    QStringList forwarded;
    for (const std::string& argument : arguments)
        forwarded.append(QString::fromStdString(argument));
    auto* run = new MainRun(QCoreApplication::instance());
    run->tasks.start(runMain(forwarded, applicationSteps([&binding](std::unique_ptr<QWidget> root) {
                                 binding.runApp(std::move(root));
                             })),
                     "The application start-up");
}
