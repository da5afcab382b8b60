// A worker's own real user: read from the namespace's map, never one a process has, never one
// claimed by this process or another, none where the namespace maps one user.
#include "worker/parent/tests/forked_child.h"
#include "worker/parent/worker_user.h"

#include <gtest/gtest.h>

#include <grp.h>

namespace worker_user_test {

// Each map line holds an inside id, an outside id and a count; only the first and last are kept,
// so "0 100000 65536" reads as {0, 65536}, and an empty map gives no range.
TEST(MappedUsers, AreReadFromTheNamespacesMap)
{
    const struct {
        const char* map;
        // The count is 64-bit, since a full map counts 4294967295 ids.
        std::vector<std::pair<uid_t, std::uint64_t>> mapped;
    } cases[] = {
        {"         0          0 4294967295\n", {{0, 4294967295ULL}}},
        {"         0       1000          1\n", {{0, 1}}},
        {"         0     100000      65536\n", {{0, 65536}}},
        {"0 1000 1\n1 100000 65535\n", {{0, 1}, {1, 65535}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        std::vector<std::pair<uid_t, std::uint64_t>> read;
        for (const MappedUsers& range : mappedUsers(c.map))
            read.emplace_back(range.first, range.count);
        EXPECT_EQ(read, c.mapped);
    }
}

// Each of these ranges, {0, 1}, {0, 1000} and {65534, 2}, is expected to yield no user.
TEST(WorkerUser, NoneIsDrawnWhereTheNamespaceMapsNoIdButTheSystemsAndTheOverflowUsers)
{
    for (const std::vector<MappedUsers>& mapped :
         {std::vector<MappedUsers>{{0, 1}}, std::vector<MappedUsers>{{0, 1000}}, std::vector<MappedUsers>{{65534, 2}}})
        EXPECT_FALSE(WorkerUser::draw(mapped).has_value()) << mapped.front().first;
}

// The range holds exactly 70100 and 70101, so two draws use it up and a third, here or in a forked
// child, must get none.
TEST(WorkerUser, OneClaimedIsDrawnNeitherByThisProcessNorByAnotherUntilItIsLetGo)
{
    const std::vector<MappedUsers> two{{70100, 2}};
    std::optional<WorkerUser> first = WorkerUser::draw(two);
    const std::optional<WorkerUser> second = WorkerUser::draw(two);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id(), second->id());
    for (const uid_t id : {first->id(), second->id()})
        EXPECT_TRUE(id == 70100 || id == 70101) << id;
    EXPECT_FALSE(WorkerUser::draw(two).has_value());
    // The child exits 1 only if it drew an id, so 0 means the parent's claims held across
    // processes.
    Child another = forkChild([&two] { ::_exit(WorkerUser::draw(two).has_value() ? 1 : 0); });
    const int status = another.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process drew a claimed id";
    const uid_t letGo = first->id();
    // Destroying the WorkerUser lets its claim go; since the second still holds the other id, the
    // next draw can only return the freed one.
    first.reset();
    const std::optional<WorkerUser> again = WorkerUser::draw(two);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id(), letGo);
}

TEST(WorkerUser, NeverOneAProcessHas)
{
    // The test's own user where it is drawable, else a child's that takes one.
    constexpr uid_t kHeld = 70200;
    uid_t held = ::getuid();
    Child holder;
    // Root's uid 0 is not drawable, so a forked child takes 70200 instead; any other uid below
    // 1000 ends the test.
    if (held < 1000) {
        ASSERT_EQ(held, 0u) << "an ordinary user below 1000 can start no process of a drawable id";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holder = forkChild([&] {
            if (::setresuid(kHeld, kHeld, kHeld) != 0)
                ::_exit(1);
            writeLine(ready[1], "ready");
            while (true)
                ::pause();
        });
        ::close(ready[1]);
        // Waiting for "ready" makes sure the child's setresuid has taken effect before usersInUse
        // is read.
        ASSERT_EQ(lineFrom(ready[0]), "ready");
        ::close(ready[0]);
        held = kHeld;
    }
    EXPECT_TRUE(usersInUse().contains(held));
    // A range of just the held id must draw none, because that id has a process.
    EXPECT_FALSE(WorkerUser::draw(std::vector<MappedUsers>{{held, 1}}).has_value());
}

} // namespace worker_user_test
