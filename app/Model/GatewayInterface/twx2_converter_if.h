#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>

// The file does not fit beside the pages collected since init, though it would in a
// presentation of its own: nothing of it was added.
class PresentationFullException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application's hold on the presentation converter: collects the pages of whiteboard
// files and builds one presentation of everything collected since the last init.
class Twx2ConverterIF {
public:
    virtual ~Twx2ConverterIF() = default;

    // Replaces the converter with a fresh, empty one; fails when none can be created.
    virtual void init() = 0;
    // Adds the pages of one whiteboard file; fails when it cannot be read. The failure names the
    // file by `filename`, the name it was stored under, or by its place when that is empty. A file
    // that would take the collected pages past what one presentation may hold fails with
    // PresentationFullException.
    virtual QCoro::Task<> addSlide(QByteArray bytes, QString filename) = 0;
    // The PPTX bytes of every page added since init.
    virtual QCoro::Task<QByteArray> convertToPptx() = 0;
};
