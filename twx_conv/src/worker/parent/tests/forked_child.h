#pragma once

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// A forked child, killed and reaped as it goes out of scope unless it was reaped before: a
// failing assertion returns without stranding it.
class Child {
public:
    Child() = default;
    explicit Child(pid_t pid) : _pid(pid) {}
    Child(Child&& other) noexcept : _pid(std::exchange(other._pid, 0)) {}
    Child& operator=(Child&& other) noexcept
    {
        if (this != &other) {
            end();
            _pid = std::exchange(other._pid, 0);
        }
        return *this;
    }
    ~Child() { end(); }

    pid_t pid() const { return _pid; }
    void end()
    {
        if (_pid > 0)
            ::kill(_pid, SIGKILL);
        wait();
    }
    // Its wait status, once it ends.
    int wait()
    {
        int status = 0;
        if (_pid > 0)
            ::waitpid(std::exchange(_pid, 0), &status, 0);
        return status;
    }

private:
    pid_t _pid = 0;
};

// Forks a child that runs `run` and exits; the child dies with the thread that forked it, so a test
// program that is itself killed strands none either.
template <typename Run>
Child forkChild(Run run)
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        run();
        ::_exit(0);
    }
    return Child(child);
}

// A line between a forked child and the test, on a pipe.
inline std::string lineFrom(int descriptor)
{
    std::string line;
    for (char c = 0; ::read(descriptor, &c, 1) == 1 && c != '\n';)
        line += c;
    return line;
}

inline bool writeLine(int descriptor, const std::string& text)
{
    const std::string line = text + "\n";
    return ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}
