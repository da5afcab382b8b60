/*
 * Moving leaves the source at -1, so only one holder closes a given descriptor; reset closes any
 * non-negative value.
 */
#pragma once

#include <unistd.h>

#include <utility>

// A descriptor closed with its holder.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : _fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    // The self-check keeps a self-move from closing the descriptor the object still holds.
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    ~OwnedFd() { reset(); }

    int get() const { return _fd; }
    void reset()
    {
        if (_fd >= 0)
            ::close(std::exchange(_fd, -1));
    }

private:
    int _fd = -1;
};
