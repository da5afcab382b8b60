#include "worker/file_spool.h"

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
