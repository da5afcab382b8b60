#include "worker/parent/file_spool.h"

#include <fcntl.h>
#include <unistd.h>

FileSpool::~FileSpool()
{
    if (_readOnly >= 0)
        ::close(_readOnly);
}

std::optional<FileSpool::Place> FileSpool::put(const QByteArray& bytes)
{
    if (!_file.isOpen() && !_file.open())
        return std::nullopt;
    // A write that fails part way leaves the end where it was: the next put writes over it.
    if (!_file.seek(_end) || _file.write(bytes) != bytes.size() || !_file.flush())
        return std::nullopt;
    const Place place{_end, bytes.size()};
    _end += bytes.size();
    return place;
}

std::optional<QByteArray> FileSpool::read(Place place)
{
    if (!_file.isOpen() || place.offset < 0 || place.size < 0 || place.offset + place.size > _end ||
        !_file.seek(place.offset))
        return std::nullopt;
    QByteArray bytes = _file.read(place.size);
    if (bytes.size() != place.size)
        return std::nullopt;
    return bytes;
}

std::optional<int> FileSpool::readOnlyHandle()
{
    if (_readOnly < 0 && (_file.isOpen() || _file.open())) {
        // Opened again through the process's own descriptor: the file may have no name.
        const QByteArray own = "/proc/self/fd/" + QByteArray::number(_file.handle());
        _readOnly = ::open(own.constData(), O_RDONLY | O_CLOEXEC);
    }
    return _readOnly >= 0 ? std::optional<int>(_readOnly) : std::nullopt;
}
