// The folder dialog as Qt shows it: the folder chosen, or nothing when it closes otherwise.
#include "Model/Driver/qt_folder_picker.h"

#include "wait_for_task.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QFileDialog* openDialog()
{
    QFileDialog* found = nullptr;
    (void)QTest::qWaitFor([&found] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(QtFolderPicker, AnswersTheChosenFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("chosen"));
    QtFolderPicker picker;
    auto picking = picker.pickFolder(folder.path());
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(folder.filePath("chosen"));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(waitForTask(std::move(picking)), QDir::toNativeSeparators(folder.filePath("chosen")));
}

// Closed and deleted at once, as the exit closes the dialogs still open: the pick ends without
// a folder instead of waiting for an answer that the deletion dropped.
TEST(QtFolderPicker, ADialogClosedAndDeletedAtOnceEndsThePick)
{
    QTemporaryDir folder;
    for (const bool rejectFirst : {true, false}) {
        SCOPED_TRACE(rejectFirst);
        QtFolderPicker picker;
        auto picking = picker.pickFolder(folder.path());
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        bool ended = false;
        std::optional<QString> answer = QStringLiteral("none yet");
        auto watching = [](QCoro::Task<std::optional<QString>> task, bool& ended,
                           std::optional<QString>& answer) -> QCoro::Task<> {
            answer = co_await std::move(task);
            ended = true;
        }(std::move(picking), ended, answer);
        if (rejectFirst)
            dialog->reject();
        delete dialog;
        ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 3000)) << "the pick still waits";
        EXPECT_EQ(answer, std::nullopt);
        waitForTask(std::move(watching));
    }
}
