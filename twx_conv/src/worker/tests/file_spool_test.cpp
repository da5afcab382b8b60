// The spool gives back what was put, leaves no name on disk, and answers nothing for a place it
// never gave.
#include "worker/file_spool.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    }
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}
