// Every dialog takes the keyboard as it opens: its window becomes the active one and its first
// control has the focus, without the test giving either; Escape presses Cancel where there is
// one; on closing the focus goes back to where it was, or to the code field when nothing had it.
// The tests run on a platform that activates a window only when it asks (zt_asked_activation,
// set by the build), so a dialog that is merely shown leaves the window under it active.
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "UI/Widget/Dialog/connection_restriction_dialog.h"
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/passphrase_dialog.h"
#include "UI/Widget/Dialog/same_connection_code_list_dialog.h"
#include "UI/Widget/Dialog/satisfaction_dialog.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/svg_button.h"
#include "Utility/service_locator.h"
#include "testing/fake_connection_requests.h"
#include "testing/fake_persistence_service.h"
#include "testing/simulated_engine.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QtPlugin>

// The platform plugin is linked in statically, so the platform the build selects can be found.
Q_IMPORT_PLUGIN(AskedActivationPlatform)

namespace {

// Each case gets one Env: the test window as the context, and fresh requests, history and tasks.
struct Env {
    QWidget* context;
    std::shared_ptr<FakeConnectionRequests> requests = std::make_shared<FakeConnectionRequests>();
    std::shared_ptr<ManagedConnectionInfoListState> history = std::make_shared<ManagedConnectionInfoListState>();
    BackgroundTasks tasks{Logger("test")};
};

// settled waits for a run of any result type and then yields 0, so every case fits the single
// Task<int> type of Case::open.
template <class T>
QCoro::Task<int> settled(QCoro::Task<T> run)
{
    co_await std::move(run);
    co_return 0;
}

struct Case {
    const char* name;
    std::function<QCoro::Task<int>(Env&)> open;
    // The control that should have the focus once the dialog is open.
    std::function<QWidget*(QDialog*)> first;
    bool escapeCloses;
};

// Returns null when no child has that name; the test's ASSERT_NE then catches it.
QWidget* named(QDialog* dialog, const char* name)
{
    return dialog->findChild<QWidget*>(QString::fromLatin1(name));
}

std::vector<Case> cases()
{
    // This use case is built from a logger alone, with no persistence service.
    const auto restriction = [](Env& env) {
        return settled(showConnectionRestrictionDialog(
            env.context,
            [] { return std::make_unique<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialog")); },
            fakeAnalyticsManager(), env.tasks));
    };
    return {
        {"message",
         [](Env& env) { return settled(showNotificationDialogOneButton(env.context, DialogType::error, "!")); },
         [](QDialog* d) { return named(d, "okButton"); }, false},
        {"question",
         [](Env& env) { return settled(showNotificationDialogTwoButton(env.context, "?", "Cancel", "OK")); },
         [](QDialog* d) { return named(d, "okButton"); }, true},
        {"internal error",
         [](Env& env) { return settled(showInternalErrorNotificationDialog(env.context, ErrorCode::disconnectError)); },
         [](QDialog* d) { return named(d, "okButton"); }, false},
        {"location", [](Env& env) { return settled(showLocationDialog(env.context)); },
         [](QDialog* d) { return named(d, "okButton"); }, false},
        {"restriction", restriction, [](QDialog* d) { return named(d, "okButton"); }, true},
        {"passphrase",
         [](Env& env) { return showPassPhraseDialog(env.context, projectorNamed("AP"), env.requests, env.tasks); },
         [](QDialog* d) { return named(d, "passphraseField"); }, true},
        {"keyword",
         [](Env& env) { return showKeyWordDialog(env.context, projectorNamed("Key"), env.requests, env.tasks); },
         [](QDialog* d) { return named(d, "keywordBox1"); }, true},
        {"same code list",
         [](Env& env) {
             return showSameConnectionCodeListDialog(env.context, {projectorNamed("A"), projectorNamed("B")},
                                                     env.requests, env.history, env.tasks);
         },
         [](QDialog* d) { return static_cast<QWidget*>(d->findChildren<QRadioButton*>().value(0)); }, true},
        {"survey", [](Env& env) { return settled(showSatisfactionDialog(env.context, fakeAnalyticsManager())); },
         [](QDialog* d) { return named(d, "level1"); }, false},
    };
}

// Returns the first visible top-level QDialog; the test relies on only one being open at a time.
QDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class DialogKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto settings = std::make_shared<FakeSettings>();
        // showSatisfactionDialog takes its factory from the ServiceLocator, so one is registered
        // here over fake settings; TearDown removes it again.
        ServiceLocator::instance().registerSingleton(std::make_shared<SatisfactionSurveyDialogUsecaseFactory>(
            [settings]() -> std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> {
                return std::make_shared<SatisfactionSurveyDialogUsecase>(
                    std::make_unique<FakePersistenceService>(settings), Logger("test"));
            }));
        auto* column = new QVBoxLayout(window.get());
        other = new QLineEdit;
        column->addWidget(other);
        // The code field is where the focus should go when nothing had it before a dialog opened.
        code = new ConnectionCodeField(std::make_shared<ConnectionStateNotifier>(), QStringLiteral("code"));
        column->addWidget(code);
        window->show();
        // As a click on it would; nothing activates the dialogs.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override { ServiceLocator::instance().unregister<SatisfactionSurveyDialogUsecaseFactory>(); }

    std::unique_ptr<QWidget> window = localizedWindow();
    QLineEdit* other = nullptr;
    ConnectionCodeField* code = nullptr;
};

} // namespace

TEST_F(DialogKeyboardTest, EachDialogIsActiveWithItsFirstControlFocusedAndHandsTheFocusBack)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The focus was in another field of the window before the dialog.
        other->setFocus();
        ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
        // Env's members after context keep their defaults, so each case gets fresh ones.
        Env env{window.get()};
        auto run = c.open(env);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
        QWidget* first = c.first(dialog);
        ASSERT_NE(first, nullptr);
        // waitUntil gives false on a timeout instead of asserting, so the active window and the
        // focused widget can be reported before the case is skipped.
        const bool tookTheKeyboard =
            waitUntil([&] { return QApplication::activeWindow() == dialog && first->hasFocus(); });
        EXPECT_TRUE(tookTheKeyboard) << "active: "
                                     << (QApplication::activeWindow()
                                             ? QApplication::activeWindow()->objectName().toStdString()
                                             : std::string("none"))
                                     << ", focus: "
                                     << (QApplication::focusWidget()
                                             ? QApplication::focusWidget()->objectName().toStdString()
                                             : std::string("none"));
        if (!tookTheKeyboard) {
            // The keys below would not reach it: it is ended here so that the next case runs.
            dialog->done(QDialog::Rejected);
            waitForTask(std::move(run));
            waitForTask(env.tasks.waitForAll());
            continue;
        }

        // The window handle's raised property must be above zero, as the message states.
        EXPECT_GT(dialog->windowHandle()->property("raised").toInt(), 0) << "raised over the window under it";

        // Escape goes to the widget that has the focus, as it would from the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Pending events are handled so that a close caused by Escape has taken effect before the
        // visibility check.
        QCoreApplication::processEvents();
        EXPECT_EQ(!dialog->isVisible(), c.escapeCloses) << "Escape presses Cancel, and only Cancel";
        if (dialog->isVisible()) {
            // Its own button ends it otherwise: the default one, or the survey's Close.
            auto* close = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
            if (!close)
                close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
            ASSERT_NE(close, nullptr);
            close->click();
        }
        waitForTask(std::move(run));
        waitForTask(env.tasks.waitForAll());
        // This checks that the focus goes back to the field that had it before the dialog opened.
        EXPECT_TRUE(waitUntil([&] { return other->hasFocus(); })) << "the focus goes back";
    }
}

TEST_F(DialogKeyboardTest, FocusGoesToTheCodeFieldWhenNothingHadIt)
{
    other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
    // Clearing the focus leaves no focus widget, which is the case where the focus should go to
    // the code field.
    other->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    auto run = showNotificationDialogOneButton(window.get(), DialogType::information, QStringLiteral("done"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    // Return is sent to the dialog itself, and the run is expected to yield true.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(waitForTask(std::move(run)));
    // The focus is expected in the code field's input, not in the field widget itself.
    EXPECT_TRUE(waitUntil([&] { return code->input()->hasFocus(); }));
}
