#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <string>
#include <vector>

// What became of a whiteboard file added to the presentation; the converter alone decides.
struct Twx2Added {
    enum class Kind {
        added,   // in the presentation, which takes more
        last,    // in the presentation, which takes no more
        full,    // not in it: it does not fit beside the pages collected, and starts the next one
        leftOut, // in no presentation: it cannot be read
    };
    Kind kind = Kind::added;
    // Why, for full and leftOut, naming the file.
    std::string reason;
};

// A file that a presentation was written without, and why.
struct Twx2LeftOut {
    std::string name;
    std::string reason;

    friend bool operator==(const Twx2LeftOut&, const Twx2LeftOut&) = default;
};

// A presentation written: its PPTX bytes and every file it left out.
struct Twx2Presentation {
    QByteArray pptx;
    std::vector<Twx2LeftOut> leftOut;
};

// The application's hold on the presentation converter: collects the pages of whiteboard
// files and builds one presentation of everything collected since the last init.
class Twx2ConverterIF {
public:
    virtual ~Twx2ConverterIF() = default;

    // Replaces the converter with a fresh, empty one that holds at most `maxFiles` files; fails
    // when none can be created.
    virtual void init(int maxFiles) = 0;
    // Adds the pages of the whiteboard file stored at `path`, which the converter reads, no more of
    // it than its bound (a file past it is left out unread). The answer names the file by
    // `filename`, the name it was stored under, or by its place when that is empty.
    virtual QCoro::Task<Twx2Added> addSlide(QString path, QString filename) = 0;
    // The presentation of every page added since init, but those of the files it leaves out
    // (one of nothing when it leaves out every file); fails when it cannot convert at all.
    virtual QCoro::Task<Twx2Presentation> convertToPptx() = 0;
};
