#pragma once

#include "Utility/logger.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <string>

namespace background_tasks_detail {

// The count of running tasks, shared with the tasks themselves so that a task never
// reaches into an owner that has gone.
class Count : public QObject {
    Q_OBJECT
public:
    int running = 0;

signals:
    void idle();
};

} // namespace background_tasks_detail

// Owner of the coroutines that their starter does not await on the spot. A task's failure
// is logged under its name; whoever owns this object awaits waitForAll before it goes, so no
// task outlives the object it works on.
class BackgroundTasks {
public:
    explicit BackgroundTasks(Logger logger);
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;
    ~BackgroundTasks();

    void start(QCoro::Task<> task, std::string name);
    int running() const { return _count->running; }
    // Completes once no task runs, including tasks started while it waits.
    QCoro::Task<> waitForAll();

private:
    std::shared_ptr<background_tasks_detail::Count> _count = std::make_shared<background_tasks_detail::Count>();
    Logger _logger;
};
