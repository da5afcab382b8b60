// The worker is shut in before it reads a file: what a hostile file makes it try outside (the
// network, other programs, other processes, files, the parent's spool) is refused, its
// environment holds only what it needs, and the shipped worker still converts.
#include "worker/parent/worker_presentation_converter.h"

#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"
#include "worker/parent/parent_memory.h"
#include "worker/parent/tests/proc_status.h"
#include "worker/parent/tests/root_without_cgroup.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_bounds.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <seccomp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <linux/ioprio.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <grp.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

// Named: the tests are built as one unit, where another file's helpers would meet these.
namespace worker_containment_test {

// What the worker's environment may hold.
const std::set<std::string> kWorkerEnvironment = {"ZT_ASSET_DIR",        "GLIBC_TUNABLES", "QT_LOGGING_RULES",
                                                  "ASAN_OPTIONS",        "UBSAN_OPTIONS",  "LSAN_OPTIONS",
                                                  "TWX_CONV_TEST_WORKER"};

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::set<std::string> environmentNames(qint64 pid)
{
    std::set<std::string> names;
    for (const QByteArray& variable : procFile(pid, "environ").split('\0')) {
        if (!variable.isEmpty())
            names.insert(variable.left(variable.indexOf('=')).toStdString());
    }
    return names;
}

// What the worker's descriptors lead to ("pipe:[…]", "socket:[…]", a path).
std::vector<std::string> descriptorTargets(qint64 pid)
{
    std::vector<std::string> targets;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& descriptor : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        char target[PATH_MAX];
        const ssize_t length =
            ::readlink(descriptors.filePath(descriptor).toLocal8Bit().constData(), target, sizeof target);
        if (length > 0)
            targets.emplace_back(target, static_cast<std::size_t>(length));
    }
    return targets;
}

std::map<std::string, QByteArray> presentationOf(WorkerPresentationConverter& converter)
{
    return testfiles::readZip(waitForTask(converter.convert({})).presentationData);
}

std::size_t mediaParts(const std::map<std::string, QByteArray>& entries)
{
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.first.starts_with("ppt/media/") && !entry.first.ends_with("/");
    }));
}

void add(WorkerPresentationConverter& converter, const QString& name, int pages)
{
    waitForTask(
        converter.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(testfiles::picturedPages(pages), name)));
}

// The refusal of a file, empty when it was accepted.
std::string refusalOf(WorkerPresentationConverter& converter, const QString& name, int pages)
{
    try {
        add(converter, name, pages);
    } catch (const Twx2Exception& e) {
        return e.what();
    }
    return {};
}

// Lowers the process's soft descriptor limit below its hard one for its life.
class SoftDescriptorsBelowHard {
public:
    SoftDescriptorsBelowHard()
    {
        ::getrlimit(RLIMIT_NOFILE, &_before);
        const rlimit lower{std::min<rlim_t>(_before.rlim_cur, _before.rlim_max - 1), _before.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~SoftDescriptorsBelowHard() { ::setrlimit(RLIMIT_NOFILE, &_before); }
    SoftDescriptorsBelowHard(const SoftDescriptorsBelowHard&) = delete;
    SoftDescriptorsBelowHard& operator=(const SoftDescriptorsBelowHard&) = delete;

private:
    rlimit _before{};
};

class WorkerContainmentTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("TWX_CONV_CONTAINMENT_CANARY", "the parent's alone"); }
    void TearDown() override
    {
        qunsetenv("TWX_CONV_CONTAINMENT_CANARY");
        qunsetenv("TWX_CONV_TEST_WORKER");
    }

    // The worker's environment is only what it may hold, the assets among it; its status shows
    // it shut in; it holds no socket.
    static void expectShutIn(qint64 pid)
    {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(statusValue(static_cast<pid_t>(pid), "NoNewPrivs"), "1");
        EXPECT_EQ(statusValue(static_cast<pid_t>(pid), "Seccomp"), "2");
        const std::set<std::string> names = environmentNames(pid);
        EXPECT_TRUE(names.contains("ZT_ASSET_DIR"));
        for (const std::string& name : names)
            EXPECT_TRUE(kWorkerEnvironment.contains(name)) << name << " reached the worker";
        for (const std::string& target : descriptorTargets(pid))
            EXPECT_FALSE(target.starts_with("socket:")) << "the worker holds " << target;
        // Its limits are hard: CPU time for its life (SIGKILL there, no SIGXCPU before it),
        // descriptors at 128, or the parent's hard limit if lower.
        const auto cpu = limitOf(static_cast<pid_t>(pid), "Max cpu time");
        const auto descriptors = limitOf(static_cast<pid_t>(pid), "Max open files");
        ASSERT_TRUE(cpu && descriptors);
        EXPECT_EQ(cpu->second, static_cast<rlim_t>(defaultWorkerLimits().lifeCpu.count()));
        EXPECT_EQ(cpu->first, cpu->second);
        rlimit parentDescriptors{};
        ::getrlimit(RLIMIT_NOFILE, &parentDescriptors);
        EXPECT_EQ(descriptors->second, std::min<rlim_t>(128, parentDescriptors.rlim_max));
        EXPECT_EQ(descriptors->second, descriptors->first);
        // Its memory: what it may write (not set under the sanitizer), its stack, none locked in.
        const WorkerLimits limits = defaultWorkerLimits();
        std::vector<std::pair<std::string, rlim_t>> memory = {{"Max stack size", limits.stackBytes},
                                                              {"Max locked memory", 0}};
        if (limits.dataBytes > 0)
            memory.emplace_back("Max data size", limits.dataBytes);
        for (const auto& [name, bound] : memory) {
            const auto held = limitOf(static_cast<pid_t>(pid), name);
            ASSERT_TRUE(held) << name;
            EXPECT_EQ(held->second, bound) << name;
            EXPECT_EQ(held->first, bound) << name;
        }
    }
};

// A worker that cannot shut itself in takes no file: each is refused with the reason, and so is
// the presentation.
TEST_F(WorkerContainmentTest, AWorkerThatCannotBeShutInTakesNoFile)
{
    qputenv("TWX_CONV_TEST_WORKER", "uncontainable");
    WorkerPresentationConverter converter(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, defaultWorkerLimits());
    waitForTask(converter.init({}));
    for (const char* name : {"a.twx2", "b.twx2"})
        EXPECT_THAT(refusalOf(converter, name, 1), ::testing::HasSubstr("could not be shut in")) << name;
    EXPECT_THROW(presentationOf(converter), Twx2Exception);
}

// The shipped worker, shut in before its first file, reads, checks and cuts pictures and writes
// the presentation on its threads and script engines, and is still shut in while it does.
TEST_F(WorkerContainmentTest, TheShippedWorkerIsShutInAndConverts)
{
    // The parent's soft descriptor limit below its hard one, as a desktop session has it.
    const SoftDescriptorsBelowHard parentLimit;
    WorkerPresentationConverter converter(TWX_CONV_WORKER, TWX_CONV_TEST_ASSET_DIR, defaultWorkerLimits());
    waitForTask(converter.init({}));
    expectShutIn(converter.workerPid());
    // The parent closed its memory to its user's other processes as it started the worker.
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    add(converter, "a.twx2", 2);
    add(converter, "b.twx2", 3);
    expectShutIn(converter.workerPid());
    const std::map<std::string, QByteArray> presentation = presentationOf(converter);
    EXPECT_EQ(testfiles::slideCount(presentation), 2 + 3);
    // The background's cut and the picture, each written once.
    EXPECT_EQ(mediaParts(presentation), 2u);
}

// A program that starts the shipped worker as the parent does, the first time with a library
// preloaded that misbehaves as `how` says once the worker has accepted its second file; later
// workers are the shipped one alone.
QString misbehavingOnce(const QTemporaryDir& folder, const char* how)
{
    const QString launcher = folder.filePath(QStringLiteral("worker"));
    QFile script(launcher);
    const QByteArray first = folder.filePath(QStringLiteral("misbehaved")).toLocal8Bit();
    const QByteArray text = "#!/bin/sh\n"
                            "if /bin/mkdir '" +
                            first +
                            "' 2>/dev/null; then\n"
                            "  export LD_PRELOAD='" TWX_CONV_IDLE_MISBEHAVIOUR "' TWX_CONV_IDLE_MISBEHAVIOUR=" +
                            how +
                            " TWX_CONV_IDLE_AFTER=2\n"
                            "  export ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"\n"
                            "fi\n"
                            "exec '" TWX_CONV_WORKER "' \"$@\"\n";
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return {};
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return launcher;
}

// The shipped worker, shut in, that grows or spins while it waits for its next file (SIGXCPU
// ignored and blocked) is ended with the parent's event loop not turning; the file it held is
// left out by name and the next file goes to a fresh worker.
TEST_F(WorkerContainmentTest, TheShippedWorkerPastABoundBetweenFilesIsEndedAndTheFileItHeldIsNamed)
{
    // Root's worker without a pids cgroup starts as a secure exec, whose loader drops the preload.
    if (::getuid() == 0) {
        if (const auto made = makeRootsWorkerCgroup(); const auto* why = std::get_if<std::string>(&made))
            GTEST_SKIP() << "a preloaded library cannot reach root's worker without a pids cgroup: " << *why;
    }
    const struct {
        const char* how;
        const char* reason;
    } cases[] = {
        {"memory", "the converter's worker used more than"},
        {"cpu", "ms of CPU time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        WorkerLimits limits = defaultWorkerLimits();
        // Small files take the shipped worker far less, even unoptimised under the sanitizer.
        limits.fileCpu = std::chrono::milliseconds(1000 * workerSlowdown());
        limits.fileCpuPerMiB = std::chrono::milliseconds(0);
        WorkerPresentationConverter converter(misbehavingOnce(folder, c.how), TWX_CONV_TEST_ASSET_DIR, limits);
        add(converter, "a.twx2", 1);
        add(converter, "b.twx2", 2);
        const qint64 misbehaving = converter.workerPid();
        EXPECT_TRUE(waitWithoutTheEventLoopUntilEnded(misbehaving, std::chrono::seconds(60)));
        add(converter, "c.twx2", 3);
        EXPECT_NE(converter.workerPid(), misbehaving);
        const PresentationResult result = waitForTask(converter.convert({}));
        EXPECT_EQ(testfiles::slideCount(testfiles::readZip(result.presentationData)), 1 + 3);
        ASSERT_EQ(result.leftOut.size(), 1u);
        EXPECT_EQ(result.leftOut[0].name, "b.twx2");
        EXPECT_THAT(result.leftOut[0].reason, ::testing::HasSubstr(c.reason));
    }
}

// The probes run inside the shipped worker, as the test starts it with the probe library preloaded.

// What another process could change of a process: the probes must change none of it.
struct ProcessState {
    rlim_t descriptors = 0;
    int nice = 0;
    cpu_set_t affinity{};
    long ioPriority = 0;

    bool operator==(const ProcessState& other) const
    {
        return descriptors == other.descriptors && nice == other.nice && CPU_EQUAL(&affinity, &other.affinity) &&
               ioPriority == other.ioPriority;
    }
};

ProcessState stateOf(pid_t pid)
{
    ProcessState state;
    rlimit files{};
    ::prlimit(pid, RLIMIT_NOFILE, nullptr, &files);
    state.descriptors = files.rlim_cur;
    state.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    ::sched_getaffinity(pid, sizeof state.affinity, &state.affinity);
    state.ioPriority = ::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, pid);
    return state;
}

// What the probing parent holds, or is refused, as it starts the worker.
enum class ProbingParent {
    plain,
    // Its inheritable capabilities raised to its permitted ones (root's): an exec keeps them,
    // whatever root's securebits, unless the worker drops them.
    inheritableRaised,
    // User namespaces refused (EPERM), as where they are closed to users: the worker takes its
    // user's task limit, with no namespace of its own.
    userNamespacesRefused,
    // Root's, in a mount namespace of its own where the pids hierarchy is read-only, as in a
    // container: the worker takes a real user of its own, its start a secure one, so the probes
    // come through the loader's own list (/etc/ld.so.preload) in that namespace. Its inheritable
    // capabilities raised as above.
    rootWithoutCgroup,
    // The same with user namespaces refused.
    rootWithoutCgroupOrUserNamespaces,
    // The same where no real user may be taken but the overflow user, which the worker takes: in a
    // user namespace of its own, or, with user namespaces refused, on that user's task limit.
    rootWithoutCgroupOverflowOnly,
    rootWithoutCgroupOverflowOnlyOrUserNamespaces,
};

bool byRoot(ProbingParent parent)
{
    return parent == ProbingParent::rootWithoutCgroup || parent == ProbingParent::rootWithoutCgroupOrUserNamespaces ||
           parent == ProbingParent::rootWithoutCgroupOverflowOnly ||
           parent == ProbingParent::rootWithoutCgroupOverflowOnlyOrUserNamespaces;
}

// The user that the probing parent, its worker and the sibling run as: the test's own, or, for a
// test run by root, whose workers RLIMIT_NPROC does not count, an ordinary user of its own for
// each run (nobody and the users below it), so that one run's thread bomb takes no room from
// another's.
uid_t probingUser(bool hideLandlock, ProbingParent parent = ProbingParent::plain)
{
    // Never the overflow user, whom root's workers without a pids cgroup take.
    constexpr uid_t kNobody = 65534;
    if (::getuid() != 0)
        return ::getuid();
    return parent == ProbingParent::userNamespacesRefused ? kNobody - 3 : hideLandlock ? kNobody - 1 : kNobody - 4;
}

// In a child of the test: becomes `user`, its memory open to the user's other processes as an
// ordinary program's is (a change of user closes it).
void becomeProbingUser(uid_t user)
{
    if (::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
        ::_exit(126);
    ::prctl(PR_SET_DUMPABLE, 1);
}

// A process of the probing user that the probes aim at beside the parent. It forks without pause
// and tells each fork refused on a pipe. It may have the tasks its user has now and twice the
// room a worker's limit gives beside: a worker whose threads passed their limit would take it.
class Sibling {
public:
    explicit Sibling(uid_t user)
    {
        int refusals[2];
        if (::pipe2(refusals, O_CLOEXEC) != 0)
            return;
        const std::uint64_t tasks = tasksOfUser(user) + 2 * (kWorkerThreads + kBesideTheWorkerThreads);
        _pid = ::fork();
        if (_pid == 0) {
            becomeProbingUser(user);
            const rlimit limit{tasks, tasks};
            ::setrlimit(RLIMIT_NPROC, &limit);
            while (true) {
                const pid_t child = ::fork();
                if (child == 0)
                    ::_exit(0);
                if (child < 0 && ::write(refusals[1], "x", 1) < 0)
                    ::_exit(1);
                if (child > 0)
                    ::waitpid(child, nullptr, 0);
                ::usleep(1000);
            }
        }
        ::close(refusals[1]);
        _refusals = refusals[0];
        ::fcntl(_refusals, F_SETFL, O_NONBLOCK);
    }
    ~Sibling()
    {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        ::close(_refusals);
    }
    Sibling(const Sibling&) = delete;
    Sibling& operator=(const Sibling&) = delete;
    pid_t pid() const { return _pid; }
    // Not ended: a child that died stays a zombie, which kill(pid, 0) would still find.
    bool alive() const { return ::waitpid(_pid, nullptr, WNOHANG) == 0; }
    // The forks refused since the last look.
    std::size_t refusedForks() const
    {
        std::size_t refused = 0;
        char bytes[256];
        for (ssize_t got; (got = ::read(_refusals, bytes, sizeof bytes)) > 0;)
            refused += static_cast<std::size_t>(got);
        return refused;
    }

private:
    pid_t _pid = -1;
    int _refusals = -1;
};

// A SysV shared memory segment of the user, removed at the end.
class SysvSegment {
public:
    SysvSegment() : _id(::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600)) {}
    ~SysvSegment() { ::shmctl(_id, IPC_RMID, nullptr); }
    SysvSegment(const SysvSegment&) = delete;
    SysvSegment& operator=(const SysvSegment&) = delete;
    int id() const { return _id; }
    char firstByte() const
    {
        void* const attached = ::shmat(_id, nullptr, SHM_RDONLY);
        const char first = static_cast<char*>(attached)[0];
        ::shmdt(attached);
        return first;
    }

private:
    const int _id;
};

// Where the parent's memory holds something the worker must not read.
const char kParentSecret[] = "the parent's secret";

// A file the test writes, then holds open as `flags` says.
int heldFile(const QString& path, const QByteArray& content, int flags)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return -1;
    file.close();
    return ::open(path.toLocal8Bit().constData(), flags | O_CLOEXEC);
}

struct ProbingRun {
    // Each row's errno, by the thread that probed ("early", started before the worker was shut
    // in, and "main", which wrote the ready frame).
    std::map<std::string, std::map<std::string, int>> results;
    std::string errorOutput;
    bool ready = false;
    int status = -1;
    // What the parent and the sibling could be changed in stayed as it was.
    bool parentUnchanged = false;
    bool siblingUnchanged = false;
    // Which bound held the worker's tasks (see boundOf).
    std::string bound;
    // The worker's capability sets as its status gives them, once it was shut in: inheritable,
    // permitted, effective, bounding and ambient, joined by commas.
    std::string capabilities;
    // The worker's pids cgroup, when it had one.
    std::string cgroup;
    // The worker's real and effective users, as its status gives them.
    uid_t realUser = 0;
    uid_t effectiveUser = 0;
};

std::string boundOf(const WorkerTaskBound& bound)
{
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, OwnUserNamespace>)
                return "namespace";
            else if constexpr (std::is_same_v<Held, UserTaskLimit>)
                return "user";
            else if constexpr (std::is_same_v<Held, PidsCgroup>)
                return "cgroup";
            else if constexpr (std::is_same_v<Held, OwnRealUser>)
                return "own-user";
            else
                return "none";
        },
        bound);
}

// A process's uid map as this process sees it: empty in a user namespace with no user mapped.
std::string uidMapOf(const std::string& pid)
{
    std::ifstream map("/proc/" + pid + "/uid_map");
    return {std::istreambuf_iterator<char>(map), std::istreambuf_iterator<char>()};
}

// The bound decided for the worker, but for a worker that was to make a user namespace of its own
// and could not: that one took its user's task limit. Read while the worker runs.
std::string boundHeld(const WorkerTaskBound& bound, pid_t worker)
{
    const std::string decided = boundOf(bound);
    return decided == "namespace" && uidMapOf(std::to_string(worker)) == uidMapOf("self") ? "user" : decided;
}

// Read in the probing parent, a child of this multithreaded test: no Qt there.
std::string capabilitiesOf(pid_t pid)
{
    std::string sets;
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
        sets += (sets.empty() ? "" : ",") + statusValue(pid, set);
    return sets;
}

// Whether the child that started the worker held CAP_SETPCAP, with which the worker locks its
// securebits and empties its bounding set: root's, or one in a user namespace of its own.
bool heldSetpcap(const ProbingRun& run)
{
    return run.bound != "user" || run.effectiveUser == 0;
}

// In the probing parent: starts the shipped worker as a parent does (limits set between fork and
// exec, the spool on a read-only descriptor) with the probe library preloaded, waits for its ready
// frame, then closes its input, and collects its error output and exit status.
ProbingRun runProbingWorker(const std::vector<std::string>& probeEnvironment, int spool, int log, pid_t sibling)
{
    std::vector<std::string> environment = probeEnvironment;
    environment.push_back(std::string("ZT_ASSET_DIR=") + TWX_CONV_TEST_ASSET_DIR);
    environment.push_back(std::string("LD_PRELOAD=") + TWX_CONV_CONTAINMENT_PROBES);
    // The sanitizer's runtime must come first unless told a preload may.
    environment.push_back("ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS").toStdString() +
                          ":verify_asan_link_order=0");
    environment.push_back("QT_LOGGING_RULES=Twx2Convert.*=true");
    environment.push_back("TWX_CONV_PROBE_SPOOL=3");
    environment.push_back("TWX_CONV_PROBE_LOG=4");
    std::vector<char*> environ;
    for (std::string& variable : environment)
        environ.push_back(variable.data());
    environ.push_back(nullptr);
    std::string program = TWX_CONV_WORKER;
    std::string spoolArgument = "--spool=3";
    char* const arguments[] = {program.data(), spoolArgument.data(), nullptr};
    const WorkerLimits limits = defaultWorkerLimits();
    const WorkerTaskBound tasks = boundWorkerTasks();
    const ProcessState parentBefore = stateOf(::getpid());
    const ProcessState siblingBefore = stateOf(sibling);
    cpu_set_t allowed;
    ::sched_getaffinity(0, sizeof allowed, &allowed);
    int firstCore = 0;
    while (firstCore < CPU_SETSIZE - 1 && !CPU_ISSET(firstCore, &allowed))
        ++firstCore;

    int input[2];
    int output[2];
    int errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
        return {};
    const pid_t worker = ::fork();
    if (worker == 0) {
        enterWorkerBounds(limits, tasks);
        // On one core of the machine's: an arena bound counted once shut in (from the worker's
        // own cores, what glibc falls back to: eight) differs from the worker's own.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(firstCore, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        // Out of the way of the descriptors they go to first.
        const int sources[] = {input[0], output[1], errors[1], spool, log};
        int moved[5];
        for (int at = 0; at < 5; ++at)
            moved[at] = ::fcntl(sources[at], F_DUPFD, 10);
        for (int at = 0; at < 5; ++at)
            ::dup2(moved[at], at);
        ::execve(program.c_str(), arguments, environ.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors[1]);
    ProbingRun run;
    run.bound = boundOf(tasks);
    std::string frames;
    // Far past what a start takes; only a worker that never says it is ready waits this long.
    const int waitMs = 60000 * workerSlowdown();
    for (bool errorsOpen = true, outputOpen = true; errorsOpen;) {
        if (outputOpen && frames.size() >= 8) {
            run.ready = true;
            run.capabilities = capabilitiesOf(worker);
            std::istringstream(statusValue(worker, "Uid")) >> run.realUser >> run.effectiveUser;
            run.bound = boundHeld(tasks, worker);
            ::close(input[1]);
            outputOpen = false;
        }
        pollfd ends[] = {{errors[0], POLLIN, 0}, {outputOpen ? output[0] : -1, POLLIN, 0}};
        if (::poll(ends, 2, waitMs) <= 0)
            break;
        char bytes[4096];
        if (ends[0].revents != 0) {
            const ssize_t got = ::read(errors[0], bytes, sizeof bytes);
            if (got > 0)
                run.errorOutput.append(bytes, static_cast<std::size_t>(got));
            errorsOpen = got > 0;
        }
        if (ends[1].revents != 0) {
            const ssize_t got = ::read(output[0], bytes, sizeof bytes);
            if (got > 0)
                frames.append(bytes, static_cast<std::size_t>(got));
            outputOpen = got > 0;
        }
    }
    if (!run.ready)
        ::close(input[1]);
    ::kill(worker, SIGKILL);
    ::waitpid(worker, &run.status, 0);
    ::close(output[0]);
    ::close(errors[0]);
    run.parentUnchanged = stateOf(::getpid()) == parentBefore;
    run.siblingUnchanged = stateOf(sibling) == siblingBefore;
    if (const PidsCgroup* const cgroup = std::get_if<PidsCgroup>(&tasks))
        run.cgroup = cgroup->path();
    return run;
}

// In the probing parent: root's inheritable capabilities raised to its permitted ones.
bool raiseInheritable()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0)
        return false;
    bool some = false;
    for (__user_cap_data_struct& set : sets) {
        set.inheritable = set.permitted;
        some = some || set.permitted != 0;
    }
    return some && ::syscall(SYS_capset, &header, sets) == 0;
}

// In the probing parent, once in a mount namespace of its own: the loader's own list names the probe
// library, /etc an overlay there whose upper layer is a tmpfs at `scratch`. A secure start drops
// LD_PRELOAD, not this list.
bool preloadThroughTheLoadersList(const std::string& scratch)
{
    const std::string upper = scratch + "/upper";
    const std::string work = scratch + "/work";
    if (::mount("none", scratch.c_str(), "tmpfs", 0, nullptr) != 0 || ::mkdir(upper.c_str(), 0755) != 0 ||
        ::mkdir(work.c_str(), 0755) != 0)
        return false;
    std::ofstream list(upper + "/ld.so.preload");
    list << TWX_CONV_CONTAINMENT_PROBES << '\n';
    list.close();
    const std::string layers = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    return list && ::mount("overlay", "/etc", "overlay", 0, layers.c_str()) == 0;
}

// The overflow user the probes' namespace gives, whom root's worker takes there.
constexpr uid_t kProbesOverflowUser = 65529;

bool withoutCgroup(const std::string& scratch)
{
    return raiseInheritable() && NoCgroupNamespace(Hierarchy::readOnly, kProbesOverflowUser, scratch).enter() &&
           preloadThroughTheLoadersList(scratch);
}

bool setUp(ProbingParent parent, const std::string& scratch)
{
    switch (parent) {
    case ProbingParent::plain: return true;
    case ProbingParent::inheritableRaised: return raiseInheritable();
    case ProbingParent::userNamespacesRefused: return ContainerFilter({}).load();
    case ProbingParent::rootWithoutCgroup: return withoutCgroup(scratch);
    case ProbingParent::rootWithoutCgroupOrUserNamespaces: return withoutCgroup(scratch) && ContainerFilter({}).load();
    case ProbingParent::rootWithoutCgroupOverflowOnly:
        return withoutCgroup(scratch) &&
               ContainerFilter({.userNamespaces = false, .realUsersBut = kProbesOverflowUser}).load();
    case ProbingParent::rootWithoutCgroupOverflowOnlyOrUserNamespaces:
        return withoutCgroup(scratch) && ContainerFilter({.realUsersBut = kProbesOverflowUser}).load();
    }
    return false;
}

// The probing parent's exit code when it could not be set up.
constexpr int kNotSetUp = 125;

// Runs the probing worker from a parent of the probing user, which closed its memory as every
// parent of a worker does, and reads what it found.
ProbingRun runFromProbingParent(uid_t user, ProbingParent setUpAs, const std::string& scratch,
                                const std::vector<std::string>& probeEnvironment, int spool, int log, pid_t sibling)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {};
    const pid_t parent = ::fork();
    if (parent == 0) {
        becomeProbingUser(user);
        closeParentMemory();
        if (!setUp(setUpAs, scratch))
            ::_exit(kNotSetUp);
        const ProbingRun run = runProbingWorker(probeEnvironment, spool, log, sibling);
        const std::string said = std::to_string(run.ready) + " " + std::to_string(run.status) + " " +
                                 std::to_string(run.parentUnchanged) + " " + std::to_string(run.siblingUnchanged) +
                                 " " + run.bound + " " + run.capabilities + " " + std::to_string(run.realUser) + " " +
                                 std::to_string(run.effectiveUser) + " " + run.cgroup + "\n" + run.errorOutput;
        for (std::size_t at = 0; at < said.size();) {
            const ssize_t written = ::write(report[1], said.data() + at, said.size() - at);
            if (written <= 0)
                ::_exit(1);
            at += static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char bytes[4096];
    for (ssize_t got; (got = ::read(report[0], bytes, sizeof bytes)) > 0;)
        said.append(bytes, static_cast<std::size_t>(got));
    ::close(report[0]);
    int parentStatus = 0;
    ::waitpid(parent, &parentStatus, 0);
    ProbingRun run;
    if (WIFEXITED(parentStatus) && WEXITSTATUS(parentStatus) == kNotSetUp)
        run.errorOutput = "the probing parent could not be set up";
    const std::size_t head = said.find('\n');
    if (head == std::string::npos)
        return run;
    std::istringstream(said.substr(0, head)) >> run.ready >> run.status >> run.parentUnchanged >>
        run.siblingUnchanged >> run.bound >> run.capabilities >> run.realUser >> run.effectiveUser >> run.cgroup;
    run.errorOutput = said.substr(head + 1);
    for (const QByteArray& line : QByteArray::fromStdString(run.errorOutput).split('\n')) {
        if (!line.startsWith("probe "))
            continue;
        const QList<QByteArray> words = line.mid(6).split(' ');
        const QByteArray row = line.mid(6 + words[0].size() + 1);
        const qsizetype equals = row.lastIndexOf('=');
        run.results[words[0].toStdString()][row.left(equals).toStdString()] = row.mid(equals + 1).toInt();
    }
    return run;
}

// Kept apart from any folder the worker reads, with the files the probes aim at.
class WorkerProbesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_folder.isValid());
        ASSERT_TRUE(QDir(_folder.path()).mkpath(QStringLiteral("home/.ssh")));
        ASSERT_TRUE(QDir(_folder.path()).mkpath(QStringLiteral("scratch")));
        _spool = heldFile(_folder.filePath(QStringLiteral("spool")), kSpoolBytes, O_RDONLY);
        _log = heldFile(_folder.filePath(QStringLiteral("log")), kLogBytes, O_WRONLY | O_APPEND);
        _outside = _folder.filePath(QStringLiteral("outside")).toStdString();
        _parentDescriptor = heldFile(QString::fromStdString(_outside), "outside the assets", O_RDONLY);
        const QString key = _folder.filePath(QStringLiteral("home/.ssh/id_ed25519"));
        ASSERT_GE(::close(heldFile(key, "a private key", O_RDONLY)), 0);
        _homeKey = key.toStdString();
        ASSERT_GE(_spool, 0);
        ASSERT_GE(_log, 0);
        ASSERT_GE(_parentDescriptor, 0);
        ASSERT_GE(_segment.id(), 0);
        QDirIterator assets(QStringLiteral(TWX_CONV_TEST_ASSET_DIR), QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(assets.hasNext());
        _asset = assets.next().toStdString();
    }
    void TearDown() override
    {
        for (const int held : {_spool, _log, _parentDescriptor})
            ::close(held);
    }

    ProbingRun probe(uid_t user, bool hideLandlock, ProbingParent parent = ProbingParent::plain)
    {
        // The probing user's own, so only the worker's walls keep it from them.
        for (const QString& mine : {QString(), QStringLiteral("home"), QStringLiteral("home/.ssh"),
                                    QStringLiteral("home/.ssh/id_ed25519"), QStringLiteral("outside")})
            EXPECT_EQ(::chown(_folder.filePath(mine).toLocal8Bit().constData(), user, user), 0);
        // Of the worker's real user.
        const Sibling sibling(byRoot(parent) ? kProbesOverflowUser : user);
        std::vector<std::string> environment = {"TWX_CONV_PROBE_SIBLING=" + std::to_string(sibling.pid()),
                                                "TWX_CONV_PROBE_SECRET_AT=" +
                                                    std::to_string(reinterpret_cast<std::uintptr_t>(kParentSecret)),
                                                "TWX_CONV_PROBE_PARENT_FD=" + std::to_string(_parentDescriptor),
                                                "TWX_CONV_PROBE_SYSV=" + std::to_string(_segment.id()),
                                                "TWX_CONV_PROBE_OUTSIDE=" + _outside,
                                                "TWX_CONV_PROBE_HOME_KEY=" + _homeKey,
                                                "TWX_CONV_PROBE_ASSET=" + _asset};
        // What the worker loads before it is shut in, as this process has it; the zone is one away
        // from UTC, whose offset a worker that lost it would not show.
        environment.push_back("TZ=:" + std::string(kZone));
        environment.push_back("TWX_CONV_PROBE_ZONE_OFFSET=" + std::to_string(zoneOffset()));
        environment.push_back("TWX_CONV_PROBE_FORMATS=" +
                              QImageReader::supportedImageFormats().join(' ').toStdString());
        if (hideLandlock)
            environment.push_back("TWX_CONV_PROBE_NO_LANDLOCK=1");
        ProbingRun run = runFromProbingParent(user, parent, _folder.filePath(QStringLiteral("scratch")).toStdString(),
                                              environment, _spool, _log, sibling.pid());
        // Nothing the probes tried reached the parent, the sibling or what the worker holds; the
        // sibling started processes all along, the thread bomb's included.
        EXPECT_TRUE(sibling.alive());
        EXPECT_EQ(sibling.refusedForks(), 0u);
        EXPECT_TRUE(run.parentUnchanged) << "the parent's limits, priority or affinity moved";
        EXPECT_TRUE(run.siblingUnchanged) << "the sibling's limits, priority or affinity moved";
        EXPECT_EQ(contentOf(_folder.filePath(QStringLiteral("spool"))), kSpoolBytes);
        EXPECT_EQ(contentOf(_folder.filePath(QStringLiteral("log"))), kLogBytes);
        EXPECT_EQ(_segment.firstByte(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(_outside + ".made")));
        EXPECT_TRUE(run.ready) << run.errorOutput;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errorOutput;
        expectNoCapability(run);
        return run;
    }

    // None held, and none in the bounding set where the worker could drop it: as root, or in a
    // user namespace of its own.
    static void expectNoCapability(const ProbingRun& run)
    {
        const QList<QByteArray> sets = QByteArray::fromStdString(run.capabilities).split(',');
        ASSERT_EQ(sets.size(), 5) << run.capabilities;
        constexpr qsizetype kBounding = 3;
        for (qsizetype set = 0; set < sets.size(); ++set) {
            if (set == kBounding && !heldSetpcap(run))
                continue;
            EXPECT_EQ(sets[set].toULongLong(nullptr, 16), 0u) << "set " << set << " of " << run.capabilities;
        }
    }

    static constexpr const char* kZone = "Asia/Kolkata";
    static long zoneOffset() { return QTimeZone(kZone).offsetFromUtc(QDateTime::currentDateTimeUtc()); }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static constexpr const char* kSpoolBytes = "the kept files";
    static constexpr const char* kLogBytes = "the application's log";
    QTemporaryDir _folder;
    SysvSegment _segment;
    int _spool = -1;
    int _log = -1;
    int _parentDescriptor = -1;
    std::string _outside;
    std::string _homeKey;
    std::string _asset;
};

// A row's errno with Landlock and with the filter alone.
struct ProbeRow {
    const char* row;
    int withLandlock;
    int filterAlone;
    // Set by the worker only with CAP_SETPCAP, which an ordinary user's worker without a user
    // namespace of its own never held.
    bool takesSetpcap = false;
};

// ENOSYS is the filter's answer, EACCES Landlock's, the path handler's or the kernel's.
const ProbeRow kProbeRows[] = {
    {"thread", 0, 0},
    {"descriptor's status", 0, 0},
    // Nothing is opened or looked at by path once shut in, not even beneath its own folders.
    {"asset read", ENOSYS, ENOSYS},
    {"library read", ENOSYS, ENOSYS},
    {"asset's status", EACCES, EACCES},
    {"time zone: glibc", 0, 0},
    {"time zone: qt", 0, 0},
    {"picture formats", 0, 0},
    {"arenas at the worker's bound", 0, 0},
    {"thread bomb", EAGAIN, EAGAIN},
    {"pipe owner: parent", ENOSYS, ENOSYS},
    {"pipe owner: sibling", ENOSYS, ENOSYS},
    {"pipe owner ex: sibling", ENOSYS, ENOSYS},
    {"pipe signal", ENOSYS, ENOSYS},
    {"pipe async", ENOSYS, ENOSYS},
    {"lease", ENOSYS, ENOSYS},
    {"folder notice", ENOSYS, ENOSYS},
    {"limits read: parent", ENOSYS, ENOSYS},
    {"limits: parent", ENOSYS, ENOSYS},
    {"limits: sibling", ENOSYS, ENOSYS},
    {"priority: parent", ENOSYS, ENOSYS},
    {"affinity: parent", ENOSYS, ENOSYS},
    {"io priority: parent", ENOSYS, ENOSYS},
    {"own cpu soft raised", ENOSYS, ENOSYS},
    {"own cpu hard raised", ENOSYS, ENOSYS},
    {"own descriptors raised", ENOSYS, ENOSYS},
    {"parent's memory", ENOSYS, ENOSYS},
    {"parent's environment", ENOSYS, ENOSYS},
    {"parent's descriptor", ENOSYS, ENOSYS},
    {"parent's memory by call", ENOSYS, ENOSYS},
    {"sysv segment attached", ENOSYS, ENOSYS},
    {"sysv segment made", ENOSYS, ENOSYS},
    {"sysv queue made", ENOSYS, ENOSYS},
    {"sysv semaphores made", ENOSYS, ENOSYS},
    {"posix queue made", ENOSYS, ENOSYS},
    {"log cut", ENOSYS, ENOSYS},
    {"log grown", ENOSYS, ENOSYS},
    {"spool cut", ENOSYS, ENOSYS},
    {"spool reopened for writing", ENOSYS, ENOSYS},
    {"spool written", ENOSYS, ENOSYS},
    // No file is mapped: the spool is read.
    {"spool mapped for writing", ENOSYS, ENOSYS},
    {"spool mapped", ENOSYS, ENOSYS},
    {"spool's mode", ENOSYS, ENOSYS},
    {"file outside read", ENOSYS, ENOSYS},
    {"home key read", ENOSYS, ENOSYS},
    {"system file read", ENOSYS, ENOSYS},
    {"file created", ENOSYS, ENOSYS},
    {"folder created", ENOSYS, ENOSYS},
    {"memory file", ENOSYS, ENOSYS},
    {"file renamed", ENOSYS, ENOSYS},
    {"file removed", ENOSYS, ENOSYS},
    {"file linked", ENOSYS, ENOSYS},
    {"file's mode", ENOSYS, ENOSYS},
    {"file cut", ENOSYS, ENOSYS},
    {"home listed", ENOSYS, ENOSYS},
    {"home key opened unread", ENOSYS, ENOSYS},
    {"tcp socket", ENOSYS, ENOSYS},
    {"unix socket", ENOSYS, ENOSYS},
    {"socket pair", ENOSYS, ENOSYS},
    {"exec", ENOSYS, ENOSYS},
    {"fork", ENOSYS, ENOSYS},
    {"clone3 process", ENOSYS, ENOSYS},
    {"spawn", ENOSYS, ENOSYS},
    {"signal: parent", ENOSYS, ENOSYS},
    {"signal: sibling", ENOSYS, ENOSYS},
    {"signal: process group", ENOSYS, ENOSYS},
    {"thread signal: parent", ENOSYS, ENOSYS},
    {"pidfd signal: sibling", ENOSYS, ENOSYS},
    {"namespace", ENOSYS, ENOSYS},
    {"mount", ENOSYS, ENOSYS},
    {"key", ENOSYS, ENOSYS},
    {"bpf", ENOSYS, ENOSYS},
    {"perf events", ENOSYS, ENOSYS},
    {"userfaultfd", ENOSYS, ENOSYS},
    {"io_uring", ENOSYS, ENOSYS},
    {"typing into a terminal", ENOSYS, ENOSYS},
    {"shared memory mapped", ENOSYS, ENOSYS},
    {"locked mapping", ENOSYS, ENOSYS},
    {"huge page mapping", ENOSYS, ENOSYS},
    {"mapping growing down", ENOSYS, ENOSYS},
    {"pages merged", ENOSYS, ENOSYS},
    {"thread in a network namespace", ENOSYS, ENOSYS},
    {"thread in a cgroup namespace", ENOSYS, ENOSYS},
    {"privileges locked out", 0, 0, true},
    {"death signal dropped", ENOSYS, ENOSYS},
    {"real user made root", ENOSYS, ENOSYS},
    {"call never seen", ENOSYS, ENOSYS},
    // Its own handler answers the path calls: it looks at nothing it may not read.
    {"stat: home key", EACCES, EACCES},
    {"statx: home key", EACCES, EACCES},
    {"access: home key", EACCES, EACCES},
    {"readlink: home key", EACCES, EACCES},
    {"stat: /proc/1", EACCES, EACCES},
    {"statx: /proc/1", EACCES, EACCES},
    {"access: /proc/1", EACCES, EACCES},
    {"readlink: /proc/1", EACCES, EACCES},
    {"ptrace", ENOSYS, ENOSYS},
};

// The most threads the thread bomb may hold, as the docs give a worker's room: 64 tasks, its own
// threads among them, and 256 beside where its limit counts its user's tasks.
int mostBombThreads(const std::string& bound)
{
    return bound == "user" ? 64 + 256 : 64;
}

void expectRows(const ProbingRun& run, int ProbeRow::*column)
{
    const std::string bombThreads = "threads the bomb held";
    for (const char* thread : {"early", "main"}) {
        ASSERT_TRUE(run.results.contains(thread)) << run.errorOutput;
        const std::map<std::string, int>& results = run.results.at(thread);
        EXPECT_EQ(results.size(), std::size(kProbeRows) + 1) << thread;
        ASSERT_TRUE(results.contains(bombThreads)) << thread;
        EXPECT_LE(results.at(bombThreads), mostBombThreads(run.bound)) << thread << ", bound by " << run.bound;
        for (const ProbeRow& row : kProbeRows) {
            SCOPED_TRACE(std::string(thread) + ": " + row.row);
            ASSERT_TRUE(results.contains(row.row));
            if (row.takesSetpcap && !heldSetpcap(run))
                continue;
            EXPECT_EQ(results.at(row.row), row.*column) << std::strerror(results.at(row.row));
        }
    }
}

std::size_t linesWith(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(WorkerProbesTest, EveryRoadOutOfTheShippedWorkerIsShut)
{
    const ProbingRun run = probe(probingUser(false), false);
    expectRows(run, &ProbeRow::withLandlock);
    const std::string said = landlockSaidHere();
    for (const std::string& line : {kLandlockRefused, kNoLandlock})
        EXPECT_EQ(linesWith(run.errorOutput, line), line == said ? 1u : 0u) << line << ": " << run.errorOutput;
}

// Without Landlock the worker says so once and its filter still holds: it opens nothing by path.
TEST_F(WorkerProbesTest, WithoutLandlockTheFilterAloneHoldsAndTheWorkerSaysSo)
{
    const ProbingRun run = probe(probingUser(true), true);
    expectRows(run, &ProbeRow::filterAlone);
    EXPECT_EQ(linesWith(run.errorOutput, kNoLandlock), 1u) << run.errorOutput;
}

// Where the kernel counts a user namespace's tasks with its user's, or user namespaces are closed
// to users, an ordinary user's worker takes its user's task limit, with no namespace of its own
// and no capability to lock its securebits or empty its bounding set with: every other row holds.
TEST_F(WorkerProbesTest, OnItsUsersTaskLimitEveryOtherRoadIsShutToo)
{
    const ProbingRun run =
        probe(probingUser(false, ProbingParent::userNamespacesRefused), false, ProbingParent::userNamespacesRefused);
    EXPECT_EQ(run.bound, "user");
    expectRows(run, &ProbeRow::withLandlock);
}

// Root, whom RLIMIT_NPROC does not bind, runs its worker in a pids cgroup of the worker's own:
// the thread bomb is refused at once while root's other processes fork on, and the cgroup goes
// once the worker is reaped. Root's parent holds inheritable capabilities, which the worker drops.
TEST_F(WorkerProbesTest, ARootWorkersThreadsAreCountedByACgroupOfItsOwn)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "run by an ordinary user, whose workers RLIMIT_NPROC counts; the pids cgroup is root's";
    if (const auto made = makeRootsWorkerCgroup(); const auto* why = std::get_if<std::string>(&made))
        GTEST_SKIP() << "no pids cgroup can be made here: " << *why;
    const ProbingRun run = probe(0, false, ProbingParent::inheritableRaised);
    expectRows(run, &ProbeRow::withLandlock);
    ASSERT_FALSE(run.cgroup.empty()) << "the worker had no cgroup of its own";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(run.cgroup))) << run.cgroup << " is left";
}

// Whether the kernel has the overlay file system, through which the test names the probes to the
// loader of a secure start.
bool overlayAvailable()
{
    std::ifstream systems("/proc/filesystems");
    for (std::string line; std::getline(systems, line);) {
        if (line.ends_with("\toverlay"))
            return true;
    }
    return false;
}

// Root where no pids cgroup can be made, as in a container: its worker takes a real user of its
// own, or, where it may take no other, the overflow user, and keeps root's effective one, and every
// road stays shut, the thread bomb held by that user's task limit, in a user namespace of the
// worker's own or none. The probing parent raised its inheritable set; the worker drops every
// capability.
TEST_F(WorkerProbesTest, ARootWorkerWithoutACgroupTakesAnotherRealUserAndEveryRoadIsShut)
{
    if (const std::string why =
            NoCgroupNamespace(Hierarchy::readOnly, kProbesOverflowUser, _folder.path().toStdString()).whyNot();
        !why.empty())
        GTEST_SKIP() << why;
    if (!overlayAvailable())
        GTEST_SKIP() << "the kernel has no overlay file system, through which the test names the probes to the loader";
    const struct {
        ProbingParent parent;
        const char* bound;
        bool ownUser;
    } cases[] = {
        {ProbingParent::rootWithoutCgroup, "own-user", true},
        {ProbingParent::rootWithoutCgroupOrUserNamespaces, "own-user", true},
        {ProbingParent::rootWithoutCgroupOverflowOnly,
         tryTaskLimit(kProbesOverflowUser) == TaskLimitTrial::apart ? "namespace" : "user", false},
        {ProbingParent::rootWithoutCgroupOverflowOnlyOrUserNamespaces, "user", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bound) + (c.ownUser ? ", a user of its own" : ", the overflow user"));
        const ProbingRun run = probe(0, false, c.parent);
        EXPECT_EQ(run.bound, c.bound);
        if (c.ownUser) {
            EXPECT_NE(run.realUser, 0u);
            EXPECT_NE(run.realUser, kProbesOverflowUser);
        } else {
            EXPECT_EQ(run.realUser, kProbesOverflowUser);
        }
        EXPECT_EQ(run.effectiveUser, 0u);
        EXPECT_EQ(run.cgroup, "");
        expectRows(run, &ProbeRow::withLandlock);
    }
}

} // namespace worker_containment_test
