/*
 * Records each file-receive notice instead of showing it. Save-failed codes are kept in order, and
 * storage-full dialogs, error codes, received files and count reports are counted.
 */
#pragma once

#include "UI/State/file_receive_callbacks.h"

#include <vector>

class FakeFileReceiveNotices : public FileReceiveNoticesIF {
public:
    QCoro::Task<> showSaveFailedDialog(SaveFileErrorCode code) override
    {
        saveFailedDialogs.push_back(code);
        co_return;
    }
    QCoro::Task<> showStorageFullDialog() override
    {
        ++storageFullDialogs;
        /* Lets a test act at the moment the dialog would appear, before this call returns. */
        if (onStorageFull)
            onStorageFull();
        co_return;
    }
    void sendErrorCode() override { ++errorCodes; }
    void incrementReceiveCount() override { ++received; }
    void sendReceiveTwx2Count() override { ++countReports; }

    std::vector<SaveFileErrorCode> saveFailedDialogs;
    int storageFullDialogs = 0;
    std::function<void()> onStorageFull;
    int errorCodes = 0;
    int received = 0;
    int countReports = 0;
};
