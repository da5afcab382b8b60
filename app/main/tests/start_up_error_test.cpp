// A start-up that failed tells the user with the internal-error dialog, in the system's
// language, before the process ends.
#include "UI/View/main_app.h"
#include "l10n/lookup_app_localizations.h"
#include "main/start_up_error.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

TEST(StartUpError, TheInternalErrorDialogShowsUntilTheUserClosesIt)
{
    bool done = false;
    // The coroutine lambda is called at once and takes `done` by reference; it runs until the
    // dialog suspends it.
    auto shown = [](bool& finished) -> QCoro::Task<> {
        co_await showStartUpError();
        finished = true;
    }(done);

    NotificationDialog* dialog = nullptr;
    // Polls the event loop for up to 3000 ms until the dialog is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openNotificationDialog()) != nullptr; }, 3000));
    const auto texts = lookupAppLocalizations(MainApp::systemUiLocale());
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    // The expected text comes from the same locale lookup the app uses, so the check holds in any
    // system language.
    EXPECT_TRUE(labels.contains(internalErrorMessage(texts->lzdErrStrAppError(), ErrorCode::unknown)))
        << labels.join(" | ").toStdString();
    EXPECT_FALSE(done) << "it waits for the user";

    // Closing the dialog resumes the task, which then sets `done`.
    dialog->done(QDialog::Accepted);
    waitForTask(std::move(shown));
    EXPECT_TRUE(done);
    EXPECT_EQ(openNotificationDialog(), nullptr);
}
