/*
 * Collects a response body either into a QByteArray or into an open file, counting bytes against
 * one bound. libcurl calls the static write function, which forwards to append. The owner calls
 * restart before each answer and finish or discard after the transfer.
 */
#include "Model/Driver/body_sink.h"

BodySink::BodySink(qint64 maxBytes) : _maxBytes(maxBytes) {}

BodySink::BodySink(QString path, qint64 maxBytes) : _maxBytes(maxBytes), _path(std::move(path)), _file(_path) {}

bool BodySink::restart()
{
    _body.clear();
    _size = 0;
    _exceeded = false;
    _error.clear();
    if (_path.isEmpty())
        return true;
    _file.close();
    // Unbuffered: each piece goes straight to the system, none waits in a buffer of ours.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        _error = _file.errorString();
        return false;
    }
    return true;
}

size_t BodySink::write(char* data, size_t size, size_t count, void* sink)
{
    return static_cast<BodySink*>(sink)->append(data, size * count);
}

size_t BodySink::append(const char* data, size_t bytes)
{
    const auto length = static_cast<qint64>(bytes);
    // The subtraction keeps the check from overflowing. With a bound of 100 and 90 held, a 20-byte
    // piece is refused whole, and returning 0 makes libcurl end the transfer.
    if (length > _maxBytes - _size) {
        _exceeded = true;
        return 0;
    }
    if (_path.isEmpty()) {
        _body.append(data, length);
    } else if (_file.write(data, length) != length) {
        _error = _file.errorString();
        return 0;
    }
    _size += length;
    return bytes;
}

bool BodySink::finish()
{
    if (_path.isEmpty())
        return true;
    const bool written = _file.flush();
    if (!written)
        _error = _file.errorString();
    _file.close();
    return written;
}

void BodySink::discard()
{
    if (_path.isEmpty())
        return;
    _file.close();
    QFile::remove(_path);
}
