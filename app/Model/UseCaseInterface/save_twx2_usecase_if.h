#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>
#include <string>

class SaveTwx2Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual std::string toString() const = 0;
};

class FolderCreationException : public SaveTwx2Exception {
public:
    explicit FolderCreationException(const std::string& reason)
        : SaveTwx2Exception("Failed to create folder: " + reason)
    {
    }
    std::string toString() const override { return "FolderCreationException: " + std::string(what()); }
};

class StorageFullException : public SaveTwx2Exception {
public:
    StorageFullException() : SaveTwx2Exception("Storage is full") {}
    std::string toString() const override { return "StorageFullException: " + std::string(what()); }
};

class FileCreationException : public SaveTwx2Exception {
public:
    explicit FileCreationException(const std::string& reason) : SaveTwx2Exception("Failed to save file: " + reason) {}
    std::string toString() const override { return "FileCreationException: " + std::string(what()); }
};

// Where received whiteboard files go (a dated folder below the base folder) and their storage.
class SaveTwx2UsecaseIF {
public:
    virtual ~SaveTwx2UsecaseIF() = default;

    // Recomputes the save folder for the tag; true when the base folder or the tag changed.
    virtual QCoro::Task<bool> updateSaveFolderPath(QString tag) = 0;
    virtual QString saveFolderPath() const = 0;
    // Readies the cache folder for a file about to be received (creates the folders, checks the
    // free space) and answers the path that the file is received into, in that folder. Fails
    // with FolderCreationException or StorageFullException.
    virtual QCoro::Task<QString> prepareReceiving() = 0;
    // Keeps the file received at `receivedPath` as "HHmmss.twx2" beside it, numbered when that
    // name is taken, and answers its path; the file is not read. Fails with FileCreationException,
    // and then the received file is removed.
    virtual QString storeReceivedFile(QString receivedPath) = 0;
};
