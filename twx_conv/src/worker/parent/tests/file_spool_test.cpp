// The spool gives back what was put, leaves no name on disk, answers nothing for a place it
// never gave, and lets a worker read it but not write it.
#include "worker/parent/file_spool.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(FileSpoolTest, GivesBackWhatWasPutAndLeavesNoFileBehind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    {
        FileSpool spool;
        const auto first = spool.put(QByteArray(3000, 'a'));
        const auto second = spool.put("second");
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_EQ(spool.read(*second), QByteArray("second"));
        EXPECT_EQ(spool.read(*first), QByteArray(3000, 'a'));
        EXPECT_FALSE(spool.read({second->offset, second->size + 1}));
        EXPECT_FALSE(spool.read({-1, 2}));

        // What a worker is given reads the spool, cannot write it, and is closed on exec.
        const std::optional<int> handle = spool.readOnlyHandle();
        ASSERT_TRUE(handle);
        EXPECT_EQ(spool.readOnlyHandle(), handle) << "one descriptor for every worker";
        char read[6] = {};
        ASSERT_EQ(::pread(*handle, read, sizeof read, second->offset), 6);
        EXPECT_EQ(QByteArray(read, 6), QByteArray("second"));
        EXPECT_EQ(::pwrite(*handle, "x", 1, 0), -1);
        EXPECT_EQ(spool.read(*first), QByteArray(3000, 'a'));
        EXPECT_TRUE(::fcntl(*handle, F_GETFD) & FD_CLOEXEC);
    }
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}
