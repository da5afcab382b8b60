#pragma once

#include <QCoroTask>
#include <QString>

// Collects stored whiteboard files and writes them as presentations into the save folder.
class ConvertTwx2UsecasaeIF {
public:
    virtual ~ConvertTwx2UsecasaeIF() = default;

    // Sets the number of files per presentation and starts with a fresh converter.
    virtual QCoro::Task<> init(int limitSlideNum) = 0;
    // True once the converter answers that the presentation takes no more: the pending files
    // reach the limit, or a file does not fit beside them (it goes first into the next); a file
    // that comes while they fill the presentation waits for the next one.
    // `storedPath` is the stored file, which the converter reads; its name there names it in the
    // messages about it.
    virtual QCoro::Task<bool> addSlide(QString storedPath) = 0;
    // Writes the pending pages; nothing when none is pending. The files the converter leaves out
    // are logged, each once; when no file converts, every pending one is, and it fails.
    virtual QCoro::Task<> outputPptx() = 0;
    // True when the folder changed; the pending pages go into the previous folder first.
    virtual QCoro::Task<bool> updateSaveFolderPath(QString path) = 0;
    virtual int slideNum() const = 0;
};
