/*
 * Creates the three pipes between the parent and a worker, and readies the worker's side of them
 * in the child. open makes every end close-on-exec and above 0, 1 and 2, then makes the parent's
 * three ends non-blocking and widens the two protocol pipes. After fork, putWorkerEnds copies the
 * worker's ends onto 0, 1 and 2 and marks everything else to close at exec. writeWithoutSigpipe
 * blocks SIGPIPE on its thread for one write and takes any SIGPIPE that write left pending.
 */
#include "worker/parent/worker_pipes.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A descriptor above the standard ones, closed at exec; -1 when none is left.
int aboveStandard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    // The lowest free descriptor from 3 up is used, closed at exec. The original is closed even
    // when this fails, so a failure leaves -1 and nothing open. For example, a pipe end given 0
    // because standard input was closed becomes 3 or higher.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// Every descriptor from 3 up closes at exec: at once where the kernel has close_range, else
// one at a time up to the descriptor limit.
void closeAtExecFromThree()
{
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    constexpr rlim_t kMostDescriptors = 1 << 20;
    rlimit files{};
    // An unlimited or huge soft limit is capped at 1 << 20, so the loop ends. For example, a limit
    // of 1024 marks 3 through 1023.
    const rlim_t end = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kMostDescriptors ? files.rlim_cur
                                                                                                    : kMostDescriptors;
    for (rlim_t fd = STDERR_FILENO + 1; fd < end; ++fd)
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

} // namespace

std::optional<WorkerPipes> WorkerPipes::open()
{
    int input[2];
    int output[2];
    int errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return std::nullopt;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        for (const int end : {input[0], input[1], output[0], output[1]})
            ::close(end);
        return std::nullopt;
    }
    WorkerPipes pipes{OwnedFd(aboveStandard(input[1])),  OwnedFd(aboveStandard(output[0])),
                      OwnedFd(aboveStandard(errors[0])), OwnedFd(aboveStandard(input[0])),
                      OwnedFd(aboveStandard(output[1])), OwnedFd(aboveStandard(errors[1]))};
    for (const OwnedFd* end : {&pipes.toWorker, &pipes.fromWorker, &pipes.errorsFromWorker, &pipes.workerInput,
                               &pipes.workerOutput, &pipes.workerErrors}) {
        if (end->get() < 0)
            return std::nullopt;
    }
    // Only the parent's ends turn non-blocking; the worker's ends stay blocking.
    for (const OwnedFd* end : {&pipes.toWorker, &pipes.fromWorker, &pipes.errorsFromWorker})
        ::fcntl(end->get(), F_SETFL, ::fcntl(end->get(), F_GETFL) | O_NONBLOCK);
    for (const OwnedFd* end : {&pipes.toWorker, &pipes.fromWorker})
        ::fcntl(end->get(), F_SETPIPE_SZ, 1 << 20);
    return pipes;
}

void putWorkerEnds(int input, int output, int errors, int keep)
{
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    // This runs after the dup2 calls, so the worker's original ends (all 3 or higher) close at
    // exec.
    closeAtExecFromThree();
    // This comes last, so the marking above does not close `keep`.
    if (keep >= 0)
        ::fcntl(keep, F_SETFD, 0);
}

ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipe;
    sigset_t was;
    ::sigemptyset(&pipe);
    ::sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &was);
    const ssize_t written = ::write(fd, data, size);
    // sigtimedwait and pthread_sigmask may change errno; the write's own errno is restored before
    // returning.
    const int error = errno;
    // The SIGPIPE of this write waits on this thread: taken here, it never arrives.
    if (written < 0 && error == EPIPE && !::sigismember(&was, SIGPIPE)) {
        const timespec none{0, 0};
        // The zero timeout takes the pending signal without waiting; EINTR retries.
        while (::sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    errno = error;
    return written;
}
