// The question about a projector's changed certificate key: the projector named as the
// connection history knows it, the user's answer passed on, and no trust without screens.
#include "UI/ViewModel/certificate_key_change_question.h"
#include "testing/scripted_connection_dialogs.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace certificate_key_change_question_test {

ConnectionHistoryInfo entry(const char* name, const char* address)
{
    ConnectionHistoryInfo info;
    info.pjName = QString::fromLatin1(name);
    info.ipAddress = QString::fromLatin1(address);
    info.isConnectedManual = true;
    return info;
}

TEST(CertificateKeyChangeQuestion, NamesTheProjectorAndPassesTheAnswerOn)
{
    auto history = std::make_shared<ManagedConnectionInfoListState>();
    history->addItem(entry("Hall", "10.0.0.5"));
    history->changeStatus(history->rows().first().index, ConnectionListState::disconnected, {});
    history->addItem(entry("Lab", "10.0.0.5"));
    history->addItem(entry("Office", "10.0.0.9"));
    auto dialogs = std::make_shared<ScriptedConnectionDialogs>();
    const auto ask = certificateKeyChangeQuestion(dialogs, history);

    const struct {
        const char* address;
        bool answer;
        const char* named;
    } cases[] = {
        {"10.0.0.5", true, "\"Lab\""}, // the connected row at that address, not an older one
        {"10.0.0.9", false, "\"Office\""},
        {"10.0.0.9:47443", false, "\"Office\""},      // the web interface on a port of its own
        {"10.0.0.7:8443", true, "\"10.0.0.7:8443\""}, // no row: the address itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        dialogs->questionAnswer = c.answer;
        EXPECT_EQ(waitForTask(ask(QString::fromLatin1(c.address))), c.answer);
        const QStringList asked = dialogs->take();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().contains(QString::fromLatin1(c.named))) << asked.first().toStdString();
        EXPECT_TRUE(asked.first().endsWith("[OK|Cancel]")) << asked.first().toStdString();
    }
}

TEST(CertificateKeyChangeQuestion, WithoutScreensTheKeyIsRefused)
{
    auto history = std::make_shared<ManagedConnectionInfoListState>();
    auto dialogs = std::make_shared<ScriptedConnectionDialogs>();
    const auto ask = certificateKeyChangeQuestion(dialogs, history);
    dialogs->mounted = false;
    EXPECT_FALSE(waitForTask(ask(QStringLiteral("10.0.0.5"))));
    dialogs.reset();
    EXPECT_FALSE(waitForTask(ask(QStringLiteral("10.0.0.5"))));
}

} // namespace certificate_key_change_question_test
