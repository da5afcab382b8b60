/*
 * Tests TextAssetReader against a temporary folder. It checks that UTF-8 text is decoded and then
 * cached for the run, that missing keys and keys reaching outside the folder are refused, and that
 * the default asset folder follows the ZT_ASSET_DIR environment variable.
 */
#include "presentation/text_asset_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, because keys such as packages/a/script.js are nested. A failed
// ASSERT here returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(TextAssetReader, ReadsUtf8TextByKeyAndKeepsItForTheRun)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("packages/a/script.js");
    // The text mixes ASCII with non-ASCII characters, so a reader that did not decode UTF-8 would
    // return something different.
    writeFile(path, QString::fromUtf16(u"var s = 'Zelvo \u00e9\u3042';").toUtf8());
    TextAssetReader reader(folder.path());

    EXPECT_EQ(reader.readText("packages/a/script.js"), QString::fromUtf16(u"var s = 'Zelvo \u00e9\u3042';"));

    // A later change on disk is not seen: the first text is kept.
    writeFile(path, "changed");
    EXPECT_EQ(reader.readText("packages/a/script.js"), QString::fromUtf16(u"var s = 'Zelvo \u00e9\u3042';"));
}

TEST(TextAssetReader, MissingAssetOrKeyOutsideTheFolderFails)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("outside.js"), "x");
    writeFile(folder.filePath("assets/inside.js"), "x");
    TextAssetReader reader(folder.filePath("assets"));

    // The keys are a missing file, two that climb out of the folder, an absolute path and an empty
    // key. "packages/../../outside.js" cleans to "../outside.js", so it is refused too.
    for (const char* key : {"packages/none.js", "../outside.js", "packages/../../outside.js", "/etc/hostname", ""}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(reader.readText(key), AssetReadException);
    }
}

TEST(TextAssetReader, DefaultFolderLiesBesideTheExecutableUnlessTheEnvironmentNamesOne)
{
    // The variable is saved here and restored at the end, so later tests see the environment as it
    // was.
    const QByteArray saved = qgetenv("ZT_ASSET_DIR");
    qunsetenv("ZT_ASSET_DIR");
    EXPECT_TRUE(TextAssetReader::defaultAssetFolder().startsWith(QCoreApplication::applicationDirPath() + "/data/"));
    qputenv("ZT_ASSET_DIR", "/somewhere/assets");
    EXPECT_EQ(TextAssetReader::defaultAssetFolder(), "/somewhere/assets");
    if (saved.isEmpty())
        qunsetenv("ZT_ASSET_DIR");
    else
        qputenv("ZT_ASSET_DIR", saved);
}
