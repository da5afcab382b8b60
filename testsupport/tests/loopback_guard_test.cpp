// The loopback guard that ctest preloads into every test: the destinations it lets through
// and how a refused one ends the program. The refused calls to other addresses go to a
// descriptor that is no socket, so even without the guard nothing would be sent.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <linux/netlink.h>
#include <netpacket/packet.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using Allows = int (*)(const sockaddr*, socklen_t, int);

// Finds the rule by name in the global symbol scope, so it resolves only when the guard library is
// loaded into the process. The tests call it with an address, its length and 0 for a connect or 1
// for a send, and read any nonzero result as allowed.
Allows guardRule()
{
    return reinterpret_cast<Allows>(dlsym(RTLD_DEFAULT, "zt_loopback_guard_allows"));
}

// Keeps the length apart from the family so a test can pass a length that does not match the
// family. The storage is zeroed, so a default Destination has family 0 and length 0.
struct Destination {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

Destination destination(const char* text, unsigned short port = 443)
{
    Destination d;
    // Both views alias the same zeroed storage, and only the one whose parse succeeds is filled
    // in.
    auto* in = reinterpret_cast<sockaddr_in*>(&d.storage);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&d.storage);
    if (inet_pton(AF_INET, text, &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        // The port is stored in network order. The default of 443 stays in the bytes even when
        // reshaped changes the family.
        in->sin_port = htons(port);
        d.length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, text, &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        d.length = sizeof(sockaddr_in6);
    } else {
        // This is a non-fatal failure, so the test goes on with a destination of length 0.
        ADD_FAILURE() << "not an address: " << text;
    }
    return d;
}

// The same destination with another family or length, as a caller may pass it.
Destination reshaped(const char* text, sa_family_t family, socklen_t length)
{
    // Starts from a well-formed destination so the address bytes stay where that family puts them,
    // and then only the family and length are changed.
    Destination d = destination(text);
    d.storage.ss_family = family;
    d.length = length;
    return d;
}

// An IPv6 destination without its scope id, which the kernel accepts.
constexpr socklen_t kIn6WithoutScope = offsetof(sockaddr_in6, sin6_scope_id);

TEST(LoopbackGuardTest, LetsThroughPlainLoopbackOnly)
{
    const Allows allows = guardRule();
    ASSERT_NE(allows, nullptr) << "the test runs without the loopback guard preloaded";
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},           {"127.20.30.41", true},     {"127.255.255.254", true}, {"::1", true},
        {"::ffff:127.10.10.10", true}, {"::ffff:127.0.0.1", true}, {"10.0.0.1", false},       {"192.168.88.1", false},
        {"126.255.255.255", false},    {"128.0.0.1", false},       {"0.0.0.0", false},        {"::", false},
        {"::ffff:10.0.0.1", false},    {"::127.0.0.1", false},     {"fe80::1", false},        {"2001:db8::1", false},
    };
    for (const auto& c : cases)
        for (const int sending : {0, 1}) {
            const Destination d = destination(c.address);
            EXPECT_EQ(allows(d.address(), d.length, sending) != 0, c.allowed) << c.address << " sending " << sending;
        }
}

// These cases pin the checks that depend on the length and the family rather than on the address.
TEST(LoopbackGuardTest, RefusesOtherFamiliesAndLengthsThatHideTheDestination)
{
    const Allows allows = guardRule();
    ASSERT_NE(allows, nullptr) << "the test runs without the loopback guard preloaded";
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    // The path fits well inside sun_path, so strcpy stays within the array.
    std::strcpy(local.sun_path, "/tmp/zt-guard");
    Destination unix_socket;
    std::memcpy(&unix_socket.storage, &local, sizeof local);
    unix_socket.length = sizeof local;
    // Only the family is set here. For netlink and packet the rest of the storage stays zero, with
    // the length of that family's structure.
    Destination netlink;
    netlink.storage.ss_family = AF_NETLINK;
    netlink.length = sizeof(sockaddr_nl);
    Destination packet;
    packet.storage.ss_family = AF_PACKET;
    packet.length = sizeof(sockaddr_ll);

    const struct {
        const char* name;
        Destination destination;
        bool connectAllowed, sendAllowed;
    } cases[] = {
        {"a Unix socket", unix_socket, true, true},
        {"netlink", netlink, true, true},
        {"a raw link-layer frame", packet, false, false},
        // A connect with it only dissolves a datagram socket's association; a send takes it as IPv4.
        {"unspecified, loopback bytes", reshaped("127.0.0.1", AF_UNSPEC, sizeof(sockaddr_in)), true, false},
        {"unspecified, other bytes", reshaped("10.0.0.1", AF_UNSPEC, sizeof(sockaddr_in)), true, false},
        {"IPv6 without its scope id", reshaped("2001:db8::1", AF_INET6, kIn6WithoutScope), false, false},
        {"IPv6 loopback without its scope id", reshaped("::1", AF_INET6, kIn6WithoutScope), true, true},
        {"IPv6 cut inside the address", reshaped("::1", AF_INET6, kIn6WithoutScope - 1), false, false},
        {"IPv4 cut inside the address", reshaped("127.0.0.1", AF_INET, 7), false, false},
        {"IPv4 a byte short", reshaped("127.0.0.1", AF_INET, sizeof(sockaddr_in) - 1), false, false},
        {"IPv4 in a larger buffer", reshaped("127.0.0.1", AF_INET, sizeof(sockaddr_storage)), true, true},
        {"one byte, no whole family", reshaped("127.0.0.1", AF_INET, 1), false, false},
        // No destination: a send goes where the connect (guarded) pointed.
        {"no address", Destination{}, true, true},
    };
    // Only the unspecified-family cases expect different answers for connect and send.
    for (const auto& c : cases) {
        EXPECT_EQ(allows(c.destination.address(), c.destination.length, 0) != 0, c.connectAllowed)
            << c.name << " (connect)";
        EXPECT_EQ(allows(c.destination.address(), c.destination.length, 1) != 0, c.sendAllowed) << c.name << " (send)";
    }
    // A null address with length 0 as a send is what a send on a connected socket passes, and it
    // must be let through.
    EXPECT_TRUE(allows(nullptr, 0, 1));
}

// Why the unspecified family and the short IPv6 length are refused: the system sends them.
// Both are sent here to a loopback receiver, past the guard (the system call itself) and
// through it.
TEST(LoopbackGuardTest, TheSystemSendsTheFormsTheGuardRefuses)
{
    // Each case gives the socket's real family, the family written into the address, and the
    // length passed.
    const struct {
        const char* loopback;
        int family;
        sa_family_t given;
        socklen_t length;
    } cases[] = {
        {"127.0.0.1", AF_INET, AF_UNSPEC, sizeof(sockaddr_in)},
        {"::1", AF_INET6, AF_INET6, kIn6WithoutScope},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loopback);
        // Both sockets are datagram sockets of the loopback's family, so the sender can reach the
        // receiver without a connection.
        const int receiver = socket(c.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int sender = socket(c.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(receiver, 0);
        ASSERT_GE(sender, 0);
        // Port 0 lets the kernel choose the port. The getsockname call below reads the chosen port
        // back into the bytes that the given form reuses.
        Destination bound = destination(c.loopback, 0);
        ASSERT_EQ(bind(receiver, bound.address(), bound.length), 0) << std::strerror(errno);
        ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&bound.storage), &bound.length), 0);
        Destination given = bound;
        given.storage.ss_family = c.given;
        given.length = c.length;

        // The raw system call skips the libc sendto that the guard intercepts, so this shows the
        // kernel itself accepts the refused form.
        EXPECT_EQ(syscall(SYS_sendto, sender, "x", 1, 0, given.address(), given.length), 1) << std::strerror(errno);
        char received = 0;
        // MSG_DONTWAIT makes the read fail at once instead of blocking when nothing came. On
        // loopback the byte is expected to be there already.
        EXPECT_EQ(recv(receiver, &received, 1, MSG_DONTWAIT), 1) << "the system sent it";

        const std::string log = ::testing::TempDir() + "loopback_guard_forms.log";
        // With a log set, a refusal fails the call instead of ending the test program.
        setenv("ZT_LOOPBACK_GUARD_LOG", log.c_str(), 1);
        errno = 0;
        const ssize_t sent = sendto(sender, "y", 1, 0, given.address(), given.length);
        // errno is saved before unsetenv and remove, which may change it.
        const int error = errno;
        unsetenv("ZT_LOOPBACK_GUARD_LOG");
        std::remove(log.c_str());
        if (c.given == AF_UNSPEC) {
            EXPECT_EQ(sent, -1);
            EXPECT_EQ(error, ENETUNREACH);
            // The first byte was already read above, so any byte found now could only come from
            // the guarded call.
            EXPECT_EQ(recv(receiver, &received, 1, MSG_DONTWAIT), -1) << "the guard sent nothing";
        } else {
            // IPv6 loopback without its scope id is plain loopback.
            EXPECT_EQ(sent, 1);
        }
        close(sender);
        close(receiver);
    }
}

// Descriptor -1 means EBADF can only come from the system. A loopback destination therefore proves
// the call passed the guard.
TEST(LoopbackGuardTest, LoopbackCallsReachTheSystem)
{
    const Destination d = destination("127.0.0.1");
    errno = 0;
    EXPECT_EQ(connect(-1, d.address(), d.length), -1);
    EXPECT_EQ(errno, EBADF);
}

// With no log variable set, each refused call ends the program (here the death-test child), naming
// the address, the port and the call. The regex escapes the dots and parentheses.
TEST(LoopbackGuardDeathTest, ARefusedDestinationEndsTheProgramNamingIt)
{
    const Destination v4 = destination("10.0.0.1", 47443);
    EXPECT_DEATH(connect(-1, v4.address(), v4.length), "tried to reach 10\\.0\\.0\\.1 port 47443 \\(connect\\)");

    const Destination v6 = destination("2001:db8::1", 53);
    EXPECT_DEATH(sendto(-1, "x", 1, 0, v6.address(), v6.length), "tried to reach 2001:db8::1 port 53 \\(sendto\\)");

    // An IPv4-mapped address is reported in its IPv6 text form.
    const Destination mapped = destination("::ffff:192.168.88.1", 3629);
    msghdr message{};
    message.msg_name = const_cast<sockaddr*>(mapped.address());
    message.msg_namelen = mapped.length;
    EXPECT_DEATH(sendmsg(-1, &message, 0), "tried to reach ::ffff:192\\.168\\.88\\.1 port 3629 \\(sendmsg\\)");

    // A form that is not read as an address is reported by its family number and byte length, with
    // port 0, although the bytes hold port 443.
    const Destination unspecified = reshaped("10.0.0.1", AF_UNSPEC, sizeof(sockaddr_in));
    mmsghdr messages[1]{};
    messages[0].msg_hdr.msg_name = const_cast<sockaddr*>(unspecified.address());
    messages[0].msg_hdr.msg_namelen = unspecified.length;
    EXPECT_DEATH(sendmmsg(-1, messages, 1, 0),
                 "tried to reach an address of family 0 in 16 bytes port 0 \\(sendmmsg\\)");

    // kIn6WithoutScope - 1 gives 23 bytes, one short of the IPv6 address's end, hence "in 23
    // bytes".
    const Destination shortV6 = reshaped("2001:db8::1", AF_INET6, kIn6WithoutScope - 1);
    EXPECT_DEATH(connect(-1, shortV6.address(), shortV6.length),
                 "tried to reach an address of family 10 in 23 bytes port 0 \\(connect\\)");
}

// The way for programs that share one process with others (Wine's server): the refusal is
// logged, the call fails and the program runs on.
TEST(LoopbackGuardTest, WithALogTheRefusedCallFailsAndIsWrittenDown)
{
    const std::string log = ::testing::TempDir() + "loopback_guard_test.log";
    // Removing any earlier log ensures the search below can only match what this call wrote.
    std::remove(log.c_str());
    setenv("ZT_LOOPBACK_GUARD_LOG", log.c_str(), 1);
    const Destination d = destination("192.168.88.1", 3629);
    errno = 0;
    const int result = connect(-1, d.address(), d.length);
    // errno is read before unsetenv can change it.
    const int error = errno;
    unsetenv("ZT_LOOPBACK_GUARD_LOG");

    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ENETUNREACH);
    std::stringstream written;
    // Reads the whole log into a string. A missing file simply leaves the string empty.
    written << std::ifstream(log).rdbuf();
    EXPECT_NE(written.str().find("tried to reach 192.168.88.1 port 3629 (connect)"), std::string::npos)
        << written.str();
}

// Every send is checked as a send, whatever call makes it (an unspecified family goes out as
// IPv4), and sendmmsg checks each of its messages. With a log a refused call fails with
// ENETUNREACH; a call let through reaches the descriptor, which is no socket (EBADF), so
// nothing is ever sent. The other address is of the documentation range, routed nowhere.
TEST(LoopbackGuardTest, EachSendCallChecksEveryDestinationAsASend)
{
    const Destination loopback = destination("127.0.0.1");
    // The loopback bytes under the unspecified family show that such a send is refused even when
    // it would reach loopback as IPv4.
    const Destination unspecified = reshaped("127.0.0.1", AF_UNSPEC, sizeof(sockaddr_in));
    const Destination other = destination("2001:db8::1", 3629);
    // The header points into the Destination's storage, so each Destination must outlive the call
    // that uses the header.
    const auto message = [](const Destination& d) {
        msghdr m{};
        m.msg_name = const_cast<sockaddr*>(d.address());
        m.msg_namelen = d.length;
        return m;
    };
    const auto sendOne = [&](const Destination& d) {
        const msghdr m = message(d);
        return static_cast<int>(sendmsg(-1, &m, 0));
    };
    // The second-message cases show the whole call is refused even though the first message alone
    // would pass.
    const auto sendTwo = [&](const Destination& first, const Destination& second) {
        mmsghdr messages[2]{};
        messages[0].msg_hdr = message(first);
        messages[1].msg_hdr = message(second);
        return sendmmsg(-1, messages, 2, 0);
    };
    const struct {
        const char* name;
        std::function<int()> send;
        // A null entry means the call must reach the system and leave the log empty.
        const char* logged; // nullptr: let through
    } cases[] = {
        {"sendto, unspecified family",
         [&] { return static_cast<int>(sendto(-1, "x", 1, 0, unspecified.address(), unspecified.length)); },
         "an address of family 0 in 16 bytes port 0 (sendto)"},
        {"sendmsg, unspecified family", [&] { return sendOne(unspecified); },
         "an address of family 0 in 16 bytes port 0 (sendmsg)"},
        {"sendmmsg, unspecified family first", [&] { return sendTwo(unspecified, loopback); },
         "an address of family 0 in 16 bytes port 0 (sendmmsg)"},
        {"sendmmsg, unspecified family second", [&] { return sendTwo(loopback, unspecified); },
         "an address of family 0 in 16 bytes port 0 (sendmmsg)"},
        {"sendmmsg, another address second", [&] { return sendTwo(loopback, other); },
         "2001:db8::1 port 3629 (sendmmsg)"},
        {"sendmsg, loopback", [&] { return sendOne(loopback); }, nullptr},
        {"sendmmsg, loopback twice", [&] { return sendTwo(loopback, loopback); }, nullptr},
    };
    const std::string log = ::testing::TempDir() + "loopback_guard_sends.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed and set again for each case, so a let-through case can check that
        // nothing at all was written.
        std::remove(log.c_str());
        setenv("ZT_LOOPBACK_GUARD_LOG", log.c_str(), 1);
        errno = 0;
        const int result = c.send();
        const int error = errno;
        unsetenv("ZT_LOOPBACK_GUARD_LOG");
        std::stringstream written;
        written << std::ifstream(log).rdbuf();
        // The result is -1 in every case: from the refusal, or from the system's EBADF on
        // descriptor -1.
        EXPECT_EQ(result, -1);
        if (c.logged) {
            EXPECT_EQ(error, ENETUNREACH) << "let through: " << std::strerror(error);
            EXPECT_NE(written.str().find(c.logged), std::string::npos) << written.str();
        } else {
            // EBADF shows the guard handed the call to the system unchanged.
            EXPECT_EQ(error, EBADF) << std::strerror(error);
            EXPECT_EQ(written.str(), "");
        }
    }
    // Removes the log left by the last case.
    std::remove(log.c_str());
}

} // namespace
