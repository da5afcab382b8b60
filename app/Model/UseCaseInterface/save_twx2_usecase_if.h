#pragma once

#include <QByteArray>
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
    // Stores one received file in the cache folder; answers its path. Fails with the exceptions above.
    virtual QCoro::Task<QString> saveTwx2File(QByteArray bytes) = 0;
};
