#pragma once

#include <QByteArray>
#include <QString>

// Folder and file work of the save location; failures are GeneralException with the system's text.
class FileServiceIF {
public:
    virtual ~FileServiceIF() = default;

    // Creates the folder with all missing parents; nothing when it exists.
    virtual void createFolder(const QString& path) = 0;
    // Writes a new file "<stem><extension>" in the folder, never replacing one: when the name
    // is taken, "<stem>_2<extension>", "<stem>_3<extension>", ... Answers the path written.
    virtual QString saveNewFile(const QString& folder, const QString& stem, const QString& extension,
                                const QByteArray& bytes) = 0;
    // Renames the file to "<stem><extension>" in its folder, never replacing one: numbered as
    // saveNewFile names. Answers the new path.
    virtual QString renameToNewName(const QString& path, const QString& stem, const QString& extension) = 0;
    // Removes the file; a failure is only logged.
    virtual void removeFile(const QString& path) = 0;
};
