#pragma once

#include "worker/protocol/worker_frames.h"

#include <QCoroTask>
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>
#include <vector>

template <typename T>
class ThreadAnswer;

// What a worker program does besides converting; the test worker misbehaves here.
struct WorkerHooks {
    // Once the library is up, before the parent is told so.
    std::function<void()> beforeReady;
    // Before a file is read, with the name it was handed under.
    std::function<void(const std::string& name)> beforeFile;
    // Before a conversion, with the names of the files it holds.
    std::function<void(const std::vector<std::string>& names)> beforeConvert;
};

// The worker's side of the protocol: reads frames from standard input, converts with the
// in-process converter and answers each frame on the protocol's output, in order.
class WorkerSession {
public:
    // `input` and `output` are the protocol's file descriptors; `spool`, when not -1, one that
    // reads the parent's spool, where the files given by their place are.
    WorkerSession(int input, int output, WorkerHooks hooks, int spool = -1);
    ~WorkerSession();

    // Loads the library, then answers frames until the parent closes the input; the exit code.
    QCoro::Task<int> run();

private:
    QCoro::Task<std::optional<ParentFrame>> nextFrame();
    void readInput();
    void send(const QByteArray& frame);

    const int _output;
    const int _spool;
    WorkerHooks _hooks;
    ParentFrameReader _reader;
    bool _inputEnded = false;
    QObject _context;
    QSocketNotifier _input;
    std::shared_ptr<ThreadAnswer<bool>> _wake;
};

// The worker program's main: protocol on standard input and output, log on the error output;
// "--spool=<descriptor>" names the descriptor that reads the parent's spool.
int runConverterWorker(int argc, char** argv, WorkerHooks hooks);
