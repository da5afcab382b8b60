#pragma once

#include <QByteArray>

#include <vector>

// What the benchmark converts: whiteboard files of one 1920 x 1080 point page each, with a
// full-screen background picture, one small picture and drawing objects, half of them
// handwriting (polylines).
struct BenchTwx2Shape {
    int files = 20;
    int elementsPerPage = 200;
    int polylinePoints = 100;
};

// The TWX2 files (ZIP archives), the same for every run.
std::vector<QByteArray> buildBenchTwx2Files(const BenchTwx2Shape& shape);
