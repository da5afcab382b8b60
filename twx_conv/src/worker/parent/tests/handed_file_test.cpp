// A stored file handed by its path is read no further than the bound: a file past it is refused
// by its size, unread, and an endless one having read the bound and a byte.
#include "process_read_bytes.h"
#include "worker/parent/handed_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kBound = 1024 * 1024;
// What else the process may read meanwhile.
constexpr qint64 kSlack = 64 * 1024;

TEST(HandedFile, IsReadWithinTheBoundAndRefusedPastItHavingReadNoMoreThanTheBound)
{
    QTemporaryDir folder;
    const auto made = [&folder](const char* name, qint64 size) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(std::min<qint64>(size, kBound + 1), 'x'));
        // Sparse past the bound: it costs no disk, and reading it would show in what was read.
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    const struct {
        const char* name;
        QString path;
        HandedFile::Outcome outcome;
        qint64 mostRead; // by the process meanwhile, its other threads included
    } cases[] = {
        {"at the bound", made("at.twx2", kBound), HandedFile::Outcome::read, kBound + kSlack},
        {"a byte past it", made("past.twx2", kBound + 1), HandedFile::Outcome::tooLarge, kSlack},
        {"900 MiB", made("large.twx2", 900LL * 1024 * 1024), HandedFile::Outcome::tooLarge, kSlack},
        {"endless, of no size", QStringLiteral("/dev/zero"), HandedFile::Outcome::tooLarge, kBound + kSlack},
        {"missing", folder.filePath("missing.twx2"), HandedFile::Outcome::unreadable, kSlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = processReadBytes();
        const HandedFile handed = readHandedFile(c.path, kBound);
        EXPECT_LT(processReadBytes() - before, c.mostRead);
        EXPECT_EQ(handed.outcome, c.outcome);
        EXPECT_EQ(handed.bytes, c.outcome == HandedFile::Outcome::read ? QByteArray(kBound, 'x') : QByteArray());
        EXPECT_EQ(handed.error.isEmpty(), c.outcome != HandedFile::Outcome::unreadable) << handed.error.toStdString();
    }
}

} // namespace
