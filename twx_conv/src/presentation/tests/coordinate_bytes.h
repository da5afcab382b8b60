#pragma once

// A path's points as the converter hands them to the generator: the doubles' bytes in order.

#include <QByteArray>

#include <vector>

inline QByteArray coordinates(const std::vector<double>& values)
{
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(double)));
}
