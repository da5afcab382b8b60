#pragma once

#include "twx_conv/presentation_option.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// Argument of the converter's operations; only bytes is ever set.
struct PresentationParam {
    std::optional<PresentationOption> options;
    std::optional<QString> filename;
    std::optional<QByteArray> bytes;
    std::optional<QString> password;

    static PresentationParam convert() { return {}; }
    static PresentationParam parseFromBytes(QByteArray bytes) { return {std::nullopt, std::nullopt, std::move(bytes), std::nullopt}; }

    std::string toString() const;

    friend bool operator==(const PresentationParam&, const PresentationParam&) = default;
};
