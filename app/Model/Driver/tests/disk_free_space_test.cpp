/*
 * Tests diskFreeBytesAvailable on real folders. The temp folder reports more than zero free bytes.
 * A path under a folder that does not exist fails with a DiskFreeSpaceError that carries a nonzero
 * system code, a message ending in that code, and no access-denied flag.
 */
#include "Model/Driver/disk_free_space.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Converts the path to the UTF-16 form the function takes.
std::u16string u16(const std::filesystem::path& path)
{
    return path.u16string();
}

TEST(DiskFreeSpace, AnswersTheFreeBytesOfAnExistingFolder)
{
    EXPECT_GT(diskFreeBytesAvailable(u16(std::filesystem::temp_directory_path())), 0u);
}

TEST(DiskFreeSpace, AMissingFolderFailsWithTheSystemErrorCode)
{
    // Two levels under a missing folder, so the path cannot exist even if the first name were
    // created.
    const auto missing = std::filesystem::temp_directory_path() / "zt-no-such-folder" / "deeper";
    try {
        diskFreeBytesAvailable(u16(missing));
        FAIL() << "no failure";
    } catch (const DiskFreeSpaceError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_EQ(std::string(e.what()),
                  "Failed to retrieve disk space information. Error code: " + std::to_string(e.code()));
        EXPECT_FALSE(e.accessDenied());
    }
}

} // namespace
