// How the task limit binds a worker, tried as the worker takes it: the trial takes the worker's real
// user and drops every privilege, so root's own exemption never passes for a bound; and a child
// that cannot take the worker's real user is not bounded.
#include "worker/parent/tests/forked_child.h"
#include "worker/parent/worker_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <grp.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>

// The C library's setresuid, in this test program, counts its callers before it does its work.
std::atomic<int> cLibrarySetresuidCalls{0};
using Setresuid = int (*)(uid_t, uid_t, uid_t);
const Setresuid cLibrarySetresuid = reinterpret_cast<Setresuid>(::dlsym(RTLD_NEXT, "setresuid"));

extern "C" int setresuid(uid_t real, uid_t effective, uid_t saved)
{
    ++cLibrarySetresuidCalls;
    return cLibrarySetresuid(real, effective, saved);
}

namespace worker_tasks_test {

constexpr uid_t kTried = 65524;

bool rootOfTheInitialNamespace()
{
    std::ifstream map("/proc/self/uid_map");
    std::uint64_t inside = 1;
    std::uint64_t outside = 1;
    std::uint64_t count = 0;
    map >> inside >> outside >> count;
    return ::getuid() == 0 && outside == 0 && count == 4294967295ULL;
}

bool bound(TaskLimitTrial trial)
{
    return trial == TaskLimitTrial::apart || trial == TaskLimitTrial::withTheUsers;
}

// In a child: CAP_SETUID neither held nor to be had.
bool dropSetuid() noexcept
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0)
        return false;
    sets[0].effective &= ~(1U << CAP_SETUID);
    sets[0].permitted &= ~(1U << CAP_SETUID);
    return ::syscall(SYS_capset, &header, sets) == 0;
}

int exitCodeOf(Child child)
{
    const int status = child.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TaskLimitTrial, TakesTheWorkersRealUserAsTheWorkerDoes)
{
    // Root of the initial namespace alone is exempt; its workers are not, once they take another user.
    const TaskLimitTrial own = tryTaskLimit(std::nullopt);
    if (rootOfTheInitialNamespace())
        EXPECT_EQ(own, TaskLimitTrial::notBound);
    else
        EXPECT_TRUE(bound(own));
    if (::getuid() == 0) {
        EXPECT_TRUE(bound(tryTaskLimit(kTried))) << "the trial kept root's exemption";
    }
    // A process that may not take the user is told so.
    Child refused = forkChild([] {
        if (!dropSetuid())
            ::_exit(100);
        ::_exit(tryTaskLimit(kTried) == TaskLimitTrial::realUserRefused ? 0 : 1);
    });
    EXPECT_EQ(exitCodeOf(std::move(refused)), 0);
}

// The trial of the process's own user is kept, but for the user it was made for: a child of
// root's that became another user asks anew, and is told it is bound.
TEST(TaskLimitTrial, OfTheProcesssOwnUserIsMadeAnewOnceTheProcessIsAnother)
{
    if (!rootOfTheInitialNamespace())
        GTEST_SKIP() << "run by a user whom the task limit binds: no other user to become is exempt";
    Child child = forkChild([] {
        if (ownTaskLimit() != TaskLimitTrial::notBound)
            ::_exit(1);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kTried, kTried, kTried) != 0 ||
            ::setresuid(kTried, kTried, kTried) != 0)
            ::_exit(100);
        ::_exit(bound(ownTaskLimit()) ? 0 : 2);
    });
    EXPECT_EQ(exitCodeOf(std::move(child)), 0) << "1 root found bound, 2 the user kept root's exemption";
}

TEST(WorkerTaskBound, AChildThatCannotTakeItsRealUserIsNotBounded)
{
    std::vector<std::pair<const char*, WorkerTaskBound>> bounds;
    std::optional<WorkerUser> own = WorkerUser::draw(std::vector<MappedUsers>{{70300, 1}});
    ASSERT_TRUE(own.has_value());
    bounds.emplace_back("a user of its own", OwnRealUser{std::move(*own)});
    bounds.emplace_back("the overflow user's limit", UserTaskLimit{1000, kTried});
    bounds.emplace_back("a namespace of its own", OwnUserNamespace{UserTaskLimit{1000, kTried}});
    for (const auto& [what, bound] : bounds) {
        SCOPED_TRACE(what);
        Child child = forkChild([&bound] {
            const uid_t before = ::getuid();
            if (!dropSetuid())
                ::_exit(100);
            ::_exit(enterTaskBound(bound) ? 1 : ::getuid() != before ? 2 : 0);
        });
        EXPECT_EQ(exitCodeOf(std::move(child)), 0) << "1 bounded all the same, 2 its user changed";
    }
}

TEST(WorkerTaskBound, AUserOfItsOwnIsTakenAsTheRealUserAloneWithTheWorkersRoom)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "run by an ordinary user, who may take no other";
    std::optional<WorkerUser> own = WorkerUser::draw(std::vector<MappedUsers>{{70310, 1}});
    ASSERT_TRUE(own.has_value());
    const WorkerTaskBound bound = OwnRealUser{std::move(*own)};
    Child child = forkChild([&bound] {
        if (!enterTaskBound(bound))
            ::_exit(1);
        uid_t real = 0;
        uid_t effective = 0;
        uid_t saved = 0;
        ::getresuid(&real, &effective, &saved);
        rlimit tasks{};
        ::getrlimit(RLIMIT_NPROC, &tasks);
        ::_exit(real != 70310 ? 2 : effective != 0 || saved != 0 ? 3 : tasks.rlim_max != kWorkerThreads ? 4 : 0);
    });
    EXPECT_EQ(exitCodeOf(std::move(child)), 0) << "1 not bounded, 2 another real user, 3 root's others lost, 4 room";
}

// The child is cloned from a parent with threads, its memory a copy or the parent's own: the C
// library's call would ask each thread it believes the process has to change too, and wait
// forever on one the parent was starting as it cloned. The child makes the system call itself.
TEST(WorkerTaskBound, TheChildTakesItsRealUserByTheSystemCallNotTheCLibrarys)
{
    std::optional<WorkerUser> own = WorkerUser::draw(std::vector<MappedUsers>{{70320, 1}});
    ASSERT_TRUE(own.has_value());
    const WorkerTaskBound bounds[] = {OwnRealUser{std::move(*own)}, UserTaskLimit{1000, kTried},
                                      OwnUserNamespace{UserTaskLimit{1000, kTried}}};
    for (const WorkerTaskBound& bound : bounds) {
        Child child = forkChild([&bound] {
            enterTaskBound(bound);
            ::_exit(cLibrarySetresuidCalls.load());
        });
        EXPECT_EQ(exitCodeOf(std::move(child)), 0) << "calls of the C library's setresuid";
    }
}

} // namespace worker_tasks_test
