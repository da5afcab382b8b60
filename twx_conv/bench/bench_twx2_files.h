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

// One file of `pages` 1920 x 1080 point pages whose backgrounds are all cut from one square
// picture of `side` pixels, each page at a place of its own.
QByteArray buildCutBackgroundsTwx2File(int pages, int side);
