#pragma once

#include <QByteArray>

#include <string>
#include <vector>

// Presentations a hostile projector could send: each file at most 2 MB, up to 20 files, each
// class aimed at one cost the converter must bound (decoding, text it never uses, cut-outs,
// elements, pages, points). Each converts, or its files are refused, within the bounds of time
// and memory; a file that fits the bounds is kept.
struct HostileClass {
    std::string name;
    std::string description;
    std::vector<QByteArray> (*files)();
};

const std::vector<HostileClass>& hostileClasses();
