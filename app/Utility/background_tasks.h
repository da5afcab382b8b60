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
    // For an owner that lets object go while the object's own tasks may still run: keeps it
    // until the task its dispose returns (which awaits those tasks) has ended.
    template <class T>
    void startDisposal(std::shared_ptr<T> object, QCoro::Task<> (T::*dispose)(), std::string name)
    {
        start(disposeHolding(std::move(object), dispose), std::move(name));
    }
    int running() const { return _count->running; }
    // Completes once no task runs, including tasks started while it waits.
    QCoro::Task<> waitForAll();

private:
    template <class T>
    static QCoro::Task<> disposeHolding(std::shared_ptr<T> object, QCoro::Task<> (T::*dispose)())
    {
        co_await (object.get()->*dispose)();
    }

    std::shared_ptr<background_tasks_detail::Count> _count = std::make_shared<background_tasks_detail::Count>();
    Logger _logger;
};
