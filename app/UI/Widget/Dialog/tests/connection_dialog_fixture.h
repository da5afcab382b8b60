#pragma once

#include "UI/Widget/Dialog/connection_dialog_run.h"
#include "testing/fake_connection_requests.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>

// One connection dialog opened over a window with texts, its requests recorded. At the end a
// dialog still open is closed and its run awaited; the dialog deletes itself when its run ends,
// hence the guarded pointer.
template <class Dialog>
class ConnectionDialogTest : public ::testing::Test {
protected:
    // `show` starts the dialog's run; the window is on screen before it does.
    template <class Show>
    void open(Show show)
    {
        window->show();
        task.emplace(show());
        ASSERT_TRUE(waitUntil([] { return openTopLevel<Dialog>() != nullptr; }));
        dialog = openTopLevel<Dialog>();
        ok = dialog->template findChild<QPushButton*>(QStringLiteral("okButton"));
        cancel = dialog->template findChild<QPushButton*>(QStringLiteral("cancelButton"));
    }
    void TearDown() override
    {
        if (task) {
            if (dialog && dialog->isVisible())
                closeConnectionDialog(dialog, -1);
            waitForTask(std::move(*task));
        }
        waitForTask(tasks.waitForAll());
    }
    // The dialog's result, once its run has ended.
    int finish()
    {
        const int result = waitForTask(std::move(*task));
        task.reset();
        return result;
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<FakeConnectionRequests> requests = std::make_shared<FakeConnectionRequests>();
    BackgroundTasks tasks{Logger("test")};
    std::optional<QCoro::Task<int>> task;
    QPointer<Dialog> dialog;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
