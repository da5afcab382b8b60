// The loopback guard that ctest preloads into every test: the destinations it lets through
// and how a refused one ends the program. The refused calls go to a descriptor that is no
// socket, so even without the guard nothing would be sent.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Allows = int (*)(const sockaddr*, socklen_t);

Allows guardRule()
{
    return reinterpret_cast<Allows>(dlsym(RTLD_DEFAULT, "zt_loopback_guard_allows"));
}

struct Destination {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

Destination destination(const char* text, unsigned short port = 443)
{
    Destination d;
    auto* in = reinterpret_cast<sockaddr_in*>(&d.storage);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&d.storage);
    if (inet_pton(AF_INET, text, &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        d.length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, text, &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        d.length = sizeof(sockaddr_in6);
    } else {
        ADD_FAILURE() << "not an address: " << text;
    }
    return d;
}

TEST(LoopbackGuardTest, LetsThroughLoopbackAndOtherFamiliesOnly)
{
    const Allows allows = guardRule();
    ASSERT_NE(allows, nullptr) << "the test runs without the loopback guard preloaded";
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.20.30.41", true},
        {"127.255.255.254", true},
        {"::1", true},
        {"::ffff:127.10.10.10", true},
        {"10.0.0.1", false},
        {"192.168.88.1", false},
        {"126.255.255.255", false},
        {"128.0.0.1", false},
        {"0.0.0.0", false},
        {"::", false},
        {"::ffff:10.0.0.1", false},
        {"fe80::1", false},
        {"2001:db8::1", false},
    };
    for (const auto& c : cases) {
        const Destination d = destination(c.address);
        EXPECT_EQ(allows(d.address(), d.length) != 0, c.allowed) << c.address;
    }

    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::strcpy(local.sun_path, "/tmp/zt-guard");
    EXPECT_TRUE(allows(reinterpret_cast<const sockaddr*>(&local), sizeof local));
    // A datagram socket is disconnected with an unspecified address.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    EXPECT_TRUE(allows(&unspecified, sizeof unspecified));
}

TEST(LoopbackGuardTest, LoopbackCallsReachTheSystem)
{
    const Destination d = destination("127.0.0.1");
    errno = 0;
    EXPECT_EQ(connect(-1, d.address(), d.length), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(LoopbackGuardDeathTest, ARefusedDestinationEndsTheProgramNamingIt)
{
    const Destination v4 = destination("10.0.0.1", 47443);
    EXPECT_DEATH(connect(-1, v4.address(), v4.length), "tried to reach 10\\.0\\.0\\.1 port 47443 \\(connect\\)");

    const Destination v6 = destination("2001:db8::1", 53);
    EXPECT_DEATH(sendto(-1, "x", 1, 0, v6.address(), v6.length), "tried to reach 2001:db8::1 port 53 \\(sendto\\)");

    const Destination mapped = destination("::ffff:192.168.88.1", 3629);
    msghdr message{};
    message.msg_name = const_cast<sockaddr*>(mapped.address());
    message.msg_namelen = mapped.length;
    EXPECT_DEATH(sendmsg(-1, &message, 0), "tried to reach ::ffff:192\\.168\\.88\\.1 port 3629 \\(sendmsg\\)");
}

// The way for programs that share one process with others (Wine's server): the refusal is
// logged, the call fails and the program runs on.
TEST(LoopbackGuardTest, WithALogTheRefusedCallFailsAndIsWrittenDown)
{
    const std::string log = ::testing::TempDir() + "loopback_guard_test.log";
    std::remove(log.c_str());
    setenv("ZT_LOOPBACK_GUARD_LOG", log.c_str(), 1);
    const Destination d = destination("192.168.88.1", 3629);
    errno = 0;
    const int result = connect(-1, d.address(), d.length);
    const int error = errno;
    unsetenv("ZT_LOOPBACK_GUARD_LOG");

    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ENETUNREACH);
    std::stringstream written;
    written << std::ifstream(log).rdbuf();
    EXPECT_NE(written.str().find("tried to reach 192.168.88.1 port 3629 (connect)"), std::string::npos)
        << written.str();
}

} // namespace
