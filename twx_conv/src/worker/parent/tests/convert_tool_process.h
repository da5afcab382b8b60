#pragma once

#include "twx_conv/twx2_convert.h"
#include "worker/parent/tests/proc_status.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The convert tool as a parent of workers that a test holds. It runs in a folder of its own,
// where it finds beside its assets the worker the test names, with its files, as the test's user
// or another.
class ToolFolder {
public:
    // `worker` is the program the tool runs as its worker, or, with `script`, the text of a shell
    // script that runs it.
    explicit ToolFolder(const QByteArray& worker, bool script = false)
    {
        QFile::link(QStringLiteral(TWX_CONV_TEST_ASSET_DIR), path("assets"));
        if (!script) {
            QFile::link(QString::fromLocal8Bit(worker), path(Twx2Convert::kWorkerProgramName));
            return;
        }
        QFile file(path(Twx2Convert::kWorkerProgramName));
        if (file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + worker) > 0)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                QFileDevice::ExeOther);
    }

    QString path(const char* name) const { return _folder.filePath(QString::fromLatin1(name)); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(_folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Hands the folder and all in it to `user`, who may then run the tool there.
    void giveTo(uid_t user) const
    {
        for (const QString& name : QDir(_folder.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            ::lchown(_folder.filePath(name).toLocal8Bit().constData(), user, user);
        ::chown(_folder.path().toLocal8Bit().constData(), user, user);
    }

    // Starts the tool on `files` (paths), writing to `output` ("-" for none),
    // as `user`, with `environment` beside the test's own, once `setUp` (system calls only, in the
    // child before the exec) did what it does; a tool it fails for exits with kNotSetUp. Through
    // `launcher`, when given: a command that runs the tool as its last arguments.
    static constexpr int kNotSetUp = 125;
    std::unique_ptr<QProcess> start(const QStringList& files, const QString& output, uid_t user,
                                    const QProcessEnvironment& environment = {}, std::function<bool()> setUp = {},
                                    const QStringList& launcher = {}) const
    {
        auto tool = std::make_unique<QProcess>();
        QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        inherited.insert(environment);
        tool->setProcessEnvironment(inherited);
        // Asked here: `setUp` may change what the child's getuid answers (a user namespace of its own).
        const bool anotherUser = user != ::getuid();
        if (anotherUser || setUp) {
            tool->setChildProcessModifier([user, anotherUser, setUp = std::move(setUp)] {
                if (setUp && !setUp())
                    ::_exit(kNotSetUp);
                if (anotherUser && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                                    ::setresuid(user, user, user) != 0))
                    ::_exit(126);
            });
        }
        QStringList command = launcher;
        command << QStringLiteral(TWX_CONV_BENCH_CONVERT) << path("assets") << QStringLiteral("twx2") << output
                << files;
        tool->start(command.takeFirst(), command);
        tool->waitForStarted();
        return tool;
    }

private:
    QTemporaryDir _folder;
};

// The first worker `tool` runs (not another child, such as the one it tries user namespaces in),
// once it has it; 0 when none comes within `most`.
inline pid_t awaitWorkerOf(const QProcess& tool, std::chrono::milliseconds most)
{
    pid_t worker = 0;
    lookUntil(
        [&] {
            for (const pid_t child : childrenOf(static_cast<pid_t>(tool.processId()))) {
                std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
                std::string name;
                if (std::getline(comm, name) && name == Twx2Convert::kWorkerProgramName)
                    worker = child;
            }
            return worker != 0;
        },
        most);
    return worker;
}
