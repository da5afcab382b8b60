#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// What the converter charges as held at writing (Twx2Budget::heldAtWritingBytes) for the given
// files, read in order as the worker reads them: a file that does not fit what the presentation has left starts the
// next one, and a file refused alone is left out. The largest charge of any presentation; the
// background cut-outs' charges, made apart from the reading, are not counted, so a presentation
// full of cut-outs may hold more files here than in the worker.
std::uint64_t largestHeldAtWriting(const std::vector<QByteArray>& files);
