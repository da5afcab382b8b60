// The worker program of the tests: the real worker, which misbehaves on the file named in
// TWX_CONV_TEST_WORKER ("<action>:<file name>", several joined by ","), as a hostile file could
// make it:
//   memory        allocates and touches memory until it is stopped
//   cpu           spins until it is stopped
//   sleep         sleeps until it is stopped
//   slow          takes 2 s more to read the file, each time it is given
//   crash         dies on a signal (SIGABRT, which the sanitizer build does not catch)
//   convert-crash dies on a signal when it converts a presentation that holds the file
//   convert-fail  fails the conversion of a presentation that holds the file
//   convert-hold  holds and touches kHeldPerFile for each file of a presentation it converts
//                 (no file named), then converts it
//   slow-start    takes 3 s more to start (no file named)
// and, to show what the worker is kept from:
//   contain-probe tries each thing its containment refuses, on a thread started before it was
//                 shut in, and refuses the file with what happened to each (ContainmentProbes)
#include "twx_conv/exceptions.h"
#include "worker/tests/containment_probes.h"
#include "worker/worker_limits.h"
#include "worker/worker_session.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const std::size_t kHeldPerFile = (workerUnderAddressSanitizer() ? 320 : 192) * 1024 * 1024;

void holdForEach(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<char[]>> held;
    for (std::size_t at = 0; at < names.size(); ++at) {
        held.push_back(std::make_unique<char[]>(kHeldPerFile));
        std::memset(held.back().get(), 1, kHeldPerFile);
    }
}

void misbehave(const std::string& action)
{
    if (action == "memory") {
        std::vector<std::unique_ptr<char[]>> held;
        while (true) {
            constexpr std::size_t kBlock = 16 * 1024 * 1024;
            held.push_back(std::make_unique<char[]>(kBlock));
            std::memset(held.back().get(), 1, kBlock);
        }
    }
    if (action == "cpu") {
        volatile unsigned long long spins = 0;
        while (true)
            spins = spins + 1;
    }
    if (action == "slow") {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return;
    }
    if (action == "sleep") {
        while (true)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (action == "crash" || action == "convert-crash")
        std::abort();
    if (action == "convert-fail")
        throw UnsupportedContentError("the test worker fails this conversion");
}

// The descriptor that reads the parent's spool, as the worker's arguments name it; -1 without.
int spoolOf(int argc, char** argv)
{
    constexpr std::string_view kSpool = "--spool=";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(kSpool))
            return std::atoi(argv[i] + kSpool.size());
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Each action with its file.
    std::vector<std::pair<std::string, std::string>> actions;
    for (const QByteArray& hook : qgetenv("TWX_CONV_TEST_WORKER").split(',')) {
        const qsizetype colon = hook.indexOf(':');
        if (colon < 0)
            actions.emplace_back(hook.toStdString(), std::string());
        else
            actions.emplace_back(hook.left(colon).toStdString(), hook.mid(colon + 1).toStdString());
    }
    // Started before the worker is shut in, as the library's threads are.
    std::shared_ptr<ContainmentProbes> probes;
    if (std::any_of(actions.begin(), actions.end(), [](const auto& hook) { return hook.first == "contain-probe"; }))
        probes = std::make_shared<ContainmentProbes>(spoolOf(argc, argv));
    WorkerHooks hooks;
    hooks.beforeReady = [actions] {
        for (const auto& [action, file] : actions) {
            if (action == "slow-start")
                std::this_thread::sleep_for(std::chrono::seconds(3));
        }
    };
    hooks.beforeFile = [actions, probes](const std::string& name) {
        for (const auto& [action, file] : actions) {
            // What the containment keeps the worker from, rather than a misbehaviour.
            if (name == file && action == "contain-probe")
                throw Twx2Exception(probes->run());
            if (name == file && !action.starts_with("convert-"))
                misbehave(action);
        }
    };
    hooks.beforeConvert = [actions](const std::vector<std::string>& names) {
        for (const auto& [action, file] : actions) {
            if (action == "convert-hold")
                holdForEach(names);
            if (action.starts_with("convert-") && std::find(names.begin(), names.end(), file) != names.end())
                misbehave(action);
        }
    };
    return runConverterWorker(argc, argv, std::move(hooks));
}
