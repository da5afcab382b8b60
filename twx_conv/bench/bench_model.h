#pragma once

#include <QByteArray>

#include <vector>

// The presentation model JSON that our converter builds from the given TWX2 files, with every
// picture as a data URI: the input of the generator on its own, ours and node's.
QByteArray buildBenchModelJson(const std::vector<QByteArray>& twx2Files);
