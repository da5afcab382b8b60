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

// A real meeting as the whiteboard saves it: files of several pages of dense handwriting, each
// page on the projected screen (a light picture, as a desktop or a slide is), photos of what
// was shown.
struct MeetingShape {
    int files = 20;
    int pages = 6;
    int strokesPerPage = 250;
    int fewestPoints = 20; // of one stroke
    int mostPoints = 90;
    bool screenBackground = true;
    int photosPerFile = 1; // on the first page
    int photosPerPage = 0; // on every page
    int photoWidth = 640;
    int photoHeight = 480;
};

// The TWX2 files of such a meeting, the same for every run.
std::vector<QByteArray> buildMeetingTwx2Files(const MeetingShape& shape);

// One file of `pages` 1920 x 1080 point pages whose backgrounds are all cut from one square
// picture of `side` pixels, each page at a place of its own.
QByteArray buildCutBackgroundsTwx2File(int pages, int side);
