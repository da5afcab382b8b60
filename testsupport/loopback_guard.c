// Preloaded into every test program (ctest sets LD_PRELOAD; under Wine it reaches the Linux
// processes that open the sockets) and into the road test's programs: a connect or send whose
// destination is not plainly loopback is refused before anything is sent, and the program that
// tried fails. Plainly loopback: an IPv4 address in 127.0.0.0/8 or an IPv6 ::1 (or an
// IPv4-mapped 127.x), given with a length the address fits in. Unix and netlink addresses pass;
// every other family is refused, and so is an unspecified one on a send, which the kernel takes
// as IPv4.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

// The kernel takes an IPv6 destination without its scope id (the older, shorter structure).
#define IN6_ADDRESS_END (offsetof(struct sockaddr_in6, sin6_addr) + sizeof(struct in6_addr))

// Exported so that a test can ask whether the guard is loaded and check its rule. `sending` is
// nonzero for sendto/sendmsg/sendmmsg, zero for connect.
__attribute__((visibility("default"))) int zt_loopback_guard_allows(const struct sockaddr* address, socklen_t length,
                                                                    int sending)
{
    // No destination: a send on a connected socket goes where its connect (guarded) pointed.
    if (!address || length == 0)
        return 1;
    if (length < (socklen_t)sizeof(sa_family_t))
        return 0;
    switch (address->sa_family) {
    case AF_INET: {
        if (length < (socklen_t)sizeof(struct sockaddr_in))
            return 0;
        const struct sockaddr_in* in = (const struct sockaddr_in*)address;
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    case AF_INET6: {
        if (length < (socklen_t)IN6_ADDRESS_END)
            return 0;
        const struct in6_addr* in6 = &((const struct sockaddr_in6*)address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(in6))
            return 1;
        // An IPv4 address in an IPv6 socket follows the IPv4 rule.
        return IN6_IS_ADDR_V4MAPPED(in6) && in6->s6_addr[12] == 127;
    }
    // A connect with it dissolves the socket's association and sends nothing.
    case AF_UNSPEC: return !sending;
    case AF_UNIX:
    case AF_NETLINK: return 1;
    default: return 0;
    }
}

// Preloaded ahead of AddressSanitizer's runtime in the sanitizer tree, which ASan accepts only
// when told; the guard replaces no allocation function, so the order is harmless. The
// ASAN_OPTIONS of the environment still override this.
__attribute__((visibility("default"))) const char* __asan_default_options(void)
{
    return "verify_asan_link_order=0";
}

// Names the refused destination on stderr. Where ZT_LOOPBACK_GUARD_LOG names a file, the line
// also goes there and the call fails with ENETUNREACH: under Wine the connects are made by the
// wineserver that all running tests share, whose abort would end them all with status 0, so
// the emulator (cmake/wine-run.sh) fails the test instead. Elsewhere the program aborts.
static void refuse(const char* call, const struct sockaddr* address, socklen_t address_length)
{
    char text[INET6_ADDRSTRLEN + 64] = "?";
    unsigned port = 0;
    if (address->sa_family == AF_INET && address_length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* in = (const struct sockaddr_in*)address;
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address->sa_family == AF_INET6 && address_length >= (socklen_t)IN6_ADDRESS_END) {
        const struct sockaddr_in6* in6 = (const struct sockaddr_in6*)address;
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        snprintf(text, sizeof text, "an address of family %d in %u bytes",
                 address_length >= (socklen_t)sizeof(sa_family_t) ? address->sa_family : -1, (unsigned)address_length);
    }
    char line[512];
    const int length =
        snprintf(line, sizeof line,
                 "loopback guard: %s tried to reach %s port %u (%s); tests may reach 127.0.0.0/8 and ::1 only\n",
                 program_invocation_name, text, port, call);
    const size_t size = length < 0 ? 0 : (size_t)length < sizeof line ? (size_t)length : sizeof line - 1;
    (void)!write(STDERR_FILENO, "\n", 1);
    (void)!write(STDERR_FILENO, line, size);
    const char* log = getenv("ZT_LOOPBACK_GUARD_LOG");
    if (!log || !*log)
        abort();
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        abort();
    (void)!write(fd, line, size);
    close(fd);
    errno = ENETUNREACH;
}

static void* next(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (!function) {
        fprintf(stderr, "loopback guard: no %s after the guard\n", name);
        abort();
    }
    return function;
}

__attribute__((visibility("default"))) int connect(int fd, const struct sockaddr* address, socklen_t length)
{
    static int (*real)(int, const struct sockaddr*, socklen_t);
    if (!real)
        real = (int (*)(int, const struct sockaddr*, socklen_t))next("connect");
    if (!zt_loopback_guard_allows(address, length, 0)) {
        refuse("connect", address, length);
        return -1;
    }
    return real(fd, address, length);
}

__attribute__((visibility("default"))) ssize_t sendto(int fd, const void* buffer, size_t size, int flags,
                                                      const struct sockaddr* address, socklen_t length)
{
    static ssize_t (*real)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t))next("sendto");
    if (!zt_loopback_guard_allows(address, length, 1)) {
        refuse("sendto", address, length);
        return -1;
    }
    return real(fd, buffer, size, flags, address, length);
}

__attribute__((visibility("default"))) ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
    static ssize_t (*real)(int, const struct msghdr*, int);
    if (!real)
        real = (ssize_t(*)(int, const struct msghdr*, int))next("sendmsg");
    if (message && !zt_loopback_guard_allows(message->msg_name, message->msg_namelen, 1)) {
        refuse("sendmsg", message->msg_name, message->msg_namelen);
        return -1;
    }
    return real(fd, message, flags);
}

__attribute__((visibility("default"))) int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags)
{
    static int (*real)(int, struct mmsghdr*, unsigned int, int);
    if (!real)
        real = (int (*)(int, struct mmsghdr*, unsigned int, int))next("sendmmsg");
    for (unsigned int i = 0; messages && i < count; ++i)
        if (!zt_loopback_guard_allows(messages[i].msg_hdr.msg_name, messages[i].msg_hdr.msg_namelen, 1)) {
            refuse("sendmmsg", messages[i].msg_hdr.msg_name, messages[i].msg_hdr.msg_namelen);
            return -1;
        }
    return real(fd, messages, count, flags);
}
