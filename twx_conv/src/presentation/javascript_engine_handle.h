#pragma once

#include <QJSEngine>

#include <atomic>
#include <mutex>

// The engine of one thread as other threads reach it: interrupted while it lives, and told that
// its owner has retired it, so that it runs no more scripts. Shared by the engine thread and
// whoever ends the engine, which may outlive each other.
class JavascriptEngineHandle {
public:
    // On the engine's thread: the engine once made, and nothing before it goes.
    void publish(QJSEngine* engine)
    {
        std::lock_guard lock(_mutex);
        _engine = engine;
    }
    // From any thread: a script running now ends with an error.
    void interrupt()
    {
        std::lock_guard lock(_mutex);
        if (_engine)
            _engine->setInterrupted(true);
    }
    void retire() { _retired.store(true); }
    bool retired() const { return _retired.load(); }

private:
    std::mutex _mutex;
    QJSEngine* _engine = nullptr;
    std::atomic_bool _retired{false};
};
