/*
 * Checks that joinNativePath puts exactly one native separator between folder and name, whether or
 * not the folder already ends in one, comparing in native separators.
 */
#include "Utility/native_path.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(NativePathTest, JoinsWithOneNativeSeparator)
{
    const QString sep = QDir::separator();
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"/base", "20260101", "/base" + sep + "20260101"},
        {"/base/", "20260101_tag", "/base" + sep + "20260101_tag"},
        {"/base/20260101", ".cache", "/base" + sep + "20260101" + sep + ".cache"},
    };
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(joinNativePath(QDir::toNativeSeparators(folder), name), QDir::toNativeSeparators(expected))
            << folder.toStdString();
}

} // namespace
