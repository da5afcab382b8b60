// Which legal document a language gets, the two fallbacks, and that the single-file
// fallback never opens anything but an HTML file.
#include "UI/ViewModel/legal_document_link_manager.h"
#include "wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the URL launcher: it answers true to every check and every launch, and keeps each
// URL passed to launchUrl in order, so a test can count and compare what the manager tried to
// open.
struct RecordingLauncher : UrlLauncherIF {
    QList<QUrl> opened;
    QCoro::Task<bool> canLaunchUrl(QUrl) override { co_return true; }
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
};

// Builds an AppLocale from an ASCII tag such as "zh-Hant" through AppLocale::fromLanguageTag.
AppLocale locale(const char* tag)
{
    return AppLocale::fromLanguageTag(QString::fromLatin1(tag));
}

// One temporary folder stands for the executable's folder and the other for the working folder;
// both and the launcher are declared before manager, so they already exist when manager's
// initializer reads their paths.
class LegalDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir executable;
    QTemporaryDir working;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    LegalDocumentLinkManager manager{launcher, executable.path(), working.path()};

    // Writes a small HTML file at root/relative, making any missing parent folders first, and
    // returns its path with native separators, the form localizedFilePath results are compared
    // against.
    QString put(const QString& root, const QString& relative)
    {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
        return QDir::toNativeSeparators(path);
    }
    QString path(LegalDocument d, const char* tag) { return manager.localizedFilePath(d, locale(tag)); }
};

} // namespace

// Only the EULA has per-language names, some mapped to another suffix: zh-Hant gives tc, zh and
// zh-Hans give sc, iw gives he, mo gives ro, uz-Latn gives uz, and ga falls back to en; the
// privacy statement is Japanese or English, and the OSS licence name never changes.
TEST(LegalDocumentFileName, PerLanguage)
{
    struct Case {
        const char* tag;
        const char* eula;
        const char* privacy;
    };
    const Case cases[] = {
        {"ja", "EULA_ja.html", "PrivacyStatement_ja.html"},
        {"de", "EULA_de.html", "PrivacyStatement_en.html"},
        {"zh-Hant", "EULA_tc.html", "PrivacyStatement_en.html"},
        {"zh-Hans", "EULA_sc.html", "PrivacyStatement_en.html"},
        {"zh", "EULA_sc.html", "PrivacyStatement_en.html"},
        {"iw", "EULA_he.html", "PrivacyStatement_en.html"},
        {"mo", "EULA_ro.html", "PrivacyStatement_en.html"},
        {"ga", "EULA_en.html", "PrivacyStatement_en.html"},
        {"uz-Latn", "EULA_uz.html", "PrivacyStatement_en.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegalDocumentLinkManager::fileName(LegalDocument::eula, locale(c.tag)), c.eula) << c.tag;
        EXPECT_EQ(LegalDocumentLinkManager::fileName(LegalDocument::privacyStatement, locale(c.tag)), c.privacy)
            << c.tag;
        EXPECT_EQ(LegalDocumentLinkManager::fileName(LegalDocument::ossLicense, locale(c.tag)), "OSS_LICENSES.html");
    }
}

// The localized file beside the executable wins over the English one next to it and over the
// working folder's debug copy, and open launches it exactly once as a local file URL.
TEST_F(LegalDocumentTest, LocalizedFileBesideTheExecutableComesFirst)
{
    const QString beside = put(executable.path(), "Legal/EULA/EULA_de.html");
    put(executable.path(), "Legal/EULA/EULA_en.html");
    put(working.path(), "debug/Legal/EULA/EULA_de.html");
    EXPECT_EQ(path(LegalDocument::eula, "de"), beside);
    EXPECT_TRUE(waitForTask(manager.open(LegalDocument::eula, locale("de"))));
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_EQ(QDir::toNativeSeparators(launcher->opened[0].toLocalFile()), beside);
}

// Beside the executable there is no OSS_LICENSES.html and two other HTML files, too many for the
// single-file fallback, so the working folder's debug/Legal copy is found.
TEST_F(LegalDocumentTest, WorkingFoldersDebugBuildIsTheSecondPlace)
{
    put(executable.path(), "Legal/OSS_License/readme.html");
    put(executable.path(), "Legal/OSS_License/other.html");
    const QString debug = put(working.path(), "debug/Legal/OSS_License/OSS_LICENSES.html");
    EXPECT_EQ(path(LegalDocument::ossLicense, "en"), debug);
}

// The German name here is PrivacyStatement_en.html, which is missing, so the folder's one HTML
// file is used even though it is the Japanese one.
TEST_F(LegalDocumentTest, SingleHtmlFileServesEveryLanguage)
{
    const QString only = put(executable.path(), "Legal/Privacy_Policy/PrivacyStatement_ja.html");
    EXPECT_EQ(path(LegalDocument::privacyStatement, "de"), only);
}

TEST_F(LegalDocumentTest, NothingElseIsEverOpened)
{
    // Folder missing.
    EXPECT_EQ(path(LegalDocument::eula, "fr"), QString());
    // Several files, none matching.
    put(executable.path(), "Legal/EULA/EULA_xx.html");
    put(executable.path(), "Legal/EULA/EULA_yy.html");
    EXPECT_EQ(path(LegalDocument::eula, "fr"), QString());
    // The one entry is not an HTML file, or is a folder, or a link to a file elsewhere.
    put(executable.path(), "Legal/OSS_License/setup.exe");
    EXPECT_EQ(path(LegalDocument::ossLicense, "en"), QString());
    // A folder named inner.html gives the one entry an HTML name, but it is no file.
    QDir().mkpath(QDir(executable.path()).filePath("Legal/Privacy_Policy/inner.html"));
    EXPECT_EQ(path(LegalDocument::privacyStatement, "en"), QString());
    // Removing that folder leaves a symbolic link as the only entry; it points at a real HTML file
    // in the working folder and is still refused.
    QDir(executable.path()).rmdir("Legal/Privacy_Policy/inner.html");
    const QString outside = put(working.path(), "elsewhere.html");
    ASSERT_TRUE(QFile::link(outside, QDir(executable.path()).filePath("Legal/Privacy_Policy/link.html")));
    EXPECT_EQ(path(LegalDocument::privacyStatement, "en"), QString());

    // With nothing found, open answers false and the launcher is never called.
    EXPECT_FALSE(waitForTask(manager.open(LegalDocument::eula, locale("fr"))));
    EXPECT_TRUE(launcher->opened.isEmpty());
}
