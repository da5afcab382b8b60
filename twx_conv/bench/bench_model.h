#pragma once

#include <QByteArray>

// The benchmark's presentation model as JSON text: `pages` slides of 1920 x 1080 points, each
// with a 1920 x 1080 background picture and `elementsPerPage` drawing objects, among them
// polylines of `polylinePoints` points.
QByteArray buildBenchModelJson(int pages, int elementsPerPage, int polylinePoints);
