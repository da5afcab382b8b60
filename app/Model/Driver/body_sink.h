#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

// Where the body of an answer goes as libcurl hands it over: into memory, or into a file
// written as it arrives, so that a file costs no memory per byte. Either way a body past its
// bound is refused: the write that would cross it fails, which ends the transfer.
//
// libcurl writes from its worker thread; the owner touches the sink only before and after a
// transfer.
class BodySink {
public:
    // Held in memory, at most maxBytes.
    explicit BodySink(qint64 maxBytes);
    // Written to the file at path (created, or emptied when it is there), at most maxBytes.
    BodySink(QString path, qint64 maxBytes);
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    // Starts over for the next answer: an answer after a 401 replaces the 401's body. False
    // when the file cannot be opened (errorText()).
    bool restart();
    // libcurl's write function; `sink` is the BodySink.
    static size_t write(char* data, size_t size, size_t count, void* sink);
    // The body is complete: the file is closed. False when it could not be written out.
    bool finish();
    // Removes the file (nothing for a body in memory).
    void discard();

    bool exceeded() const { return _exceeded; }
    // Why the last write or open failed; empty when none did.
    const QString& errorText() const { return _error; }
    qint64 size() const { return _size; }
    qint64 maxBytes() const { return _maxBytes; }
    QByteArray takeBody() { return std::move(_body); }

private:
    size_t append(const char* data, size_t bytes);

    qint64 _maxBytes;
    QString _path; // empty: in memory
    QFile _file;
    QByteArray _body;
    qint64 _size = 0;
    bool _exceeded = false;
    QString _error;
};
