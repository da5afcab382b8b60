#pragma once

#include "twx_conv/presentation_option.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// Argument of the converter's operations; bytes and, for the messages about a file, its filename.
struct PresentationParam {
    std::optional<PresentationOption> options;
    std::optional<QString> filename;
    std::optional<QByteArray> bytes;
    std::optional<QString> password;
    // At init: the most files a presentation holds; the file that reaches it is answered as the
    // last, and a file past it as full.
    std::optional<int> maxFiles;

    static PresentationParam init(int maxFiles) { return {{}, {}, {}, {}, maxFiles}; }
    static PresentationParam convert() { return {}; }
    static PresentationParam parseFromBytes(QByteArray bytes, std::optional<QString> filename = std::nullopt)
    {
        return {std::nullopt, std::move(filename), std::move(bytes), std::nullopt, std::nullopt};
    }

    std::string toString() const;

    friend bool operator==(const PresentationParam&, const PresentationParam&) = default;
};
