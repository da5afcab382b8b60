#pragma once

#include "twx_conv/presentation_option.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// Argument of the converter's operations; a file's bytes, or the path of a stored file, and, for
// the messages about a file, its filename.
struct PresentationParam {
    std::optional<PresentationOption> options;
    std::optional<QString> filename;
    std::optional<QByteArray> bytes;
    std::optional<QString> password;
    // At init: the most files a presentation holds; the file that reaches it is answered as the
    // last, and a file past it as full.
    std::optional<int> maxFiles;
    // A stored file that the converter reads itself, no more of it than it takes: a file past its
    // bound is refused by its size, unread.
    std::optional<QString> path;

    static PresentationParam init(int maxFiles) { return {{}, {}, {}, {}, maxFiles, {}}; }
    static PresentationParam convert() { return {}; }
    static PresentationParam parseFromBytes(QByteArray bytes, std::optional<QString> filename = std::nullopt)
    {
        return {std::nullopt, std::move(filename), std::move(bytes), std::nullopt, std::nullopt, std::nullopt};
    }
    static PresentationParam parseFromFile(QString path, std::optional<QString> filename = std::nullopt)
    {
        return {std::nullopt, std::move(filename), std::nullopt, std::nullopt, std::nullopt, std::move(path)};
    }

    std::string toString() const;

    friend bool operator==(const PresentationParam&, const PresentationParam&) = default;
};
