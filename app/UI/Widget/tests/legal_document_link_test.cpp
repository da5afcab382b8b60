// A link to a document that is not there shows the error instead of opening anything; a long
// link text wraps.
#include "UI/Widget/legal_document_link.h"
#include "testing/widget_test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// This launcher counts launches, and the test expects none because a missing document must not
// reach it.
struct NeverLauncher : UrlLauncherIF {
    int launches = 0;
    // canLaunchUrl always answers true, so any refusal cannot come from the launcher.
    QCoro::Task<bool> canLaunchUrl(QUrl) override { co_return true; }
    QCoro::Task<bool> launchUrl(QUrl) override
    {
        ++launches;
        co_return true;
    }
};

} // namespace

TEST(LegalDocumentLink, MissingDocumentShowsTheError)
{
    // An empty temporary directory given as both directory arguments leaves no document for the
    // link to find.
    QTemporaryDir empty;
    auto launcher = std::make_shared<NeverLauncher>();
    auto window = localizedWindow();
    auto* link = new LegalDocumentLink(LegalDocument::eula, QStringLiteral("Licence"), 14,
                                       std::make_shared<LegalDocumentLinkManager>(launcher, empty.path(), empty.path()),
                                       window.get());
    window->show();
    QSignalSpy opened(link, &LegalDocumentLink::opened);
    // Emitting linkActivated directly has the same effect as clicking the link.
    emit link->linkActivated(QStringLiteral("#"));
    ASSERT_TRUE(QTest::qWaitFor([] { return openNotificationDialog() != nullptr; }, 2000));
    NotificationDialog* error = openNotificationDialog();
    // Accepting the error dialog lets the link finish, and it emits opened with false.
    error->done(QDialog::Accepted);
    // The signal may fire before wait starts, hence the extra count check.
    ASSERT_TRUE(opened.wait(1000) || opened.count() == 1);
    EXPECT_FALSE(opened.first().first().toBool());
    EXPECT_EQ(launcher->launches, 0);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST(LegalDocumentLink, LongTextWrapsInsteadOfWideningItsColumn)
{
    QTemporaryDir empty;
    LegalDocumentLink link(
        LegalDocument::eula, QStringLiteral("Dieses Produkt unterliegt den Bedingungen des Softwarelizenzvertrags"), 14,
        std::make_shared<LegalDocumentLinkManager>(std::make_shared<NeverLauncher>(), empty.path(), empty.path()));
    // A minimum width under 200 pixels shows the long text can wrap instead of forcing a wide
    // column.
    EXPECT_LT(link.minimumSizeHint().width(), 200);
    EXPECT_GT(link.heightForWidth(200), link.heightForWidth(1000)) << "narrow, it takes more lines";
}
