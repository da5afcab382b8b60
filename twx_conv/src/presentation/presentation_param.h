/*
 * Carries the optional inputs of a conversion: document options, a file name, raw bytes and a
 * password, each absent unless set. The two factories build the forms used.
 */
#pragma once

#include "common/text_form.h"
#include "presentation/presentation_option.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Argument of the converter's operations; only bytes is ever set.
struct PresentationParam {
    std::optional<PresentationOption> options;
    std::optional<QString> filename;
    std::optional<QByteArray> bytes;
    std::optional<QString> password;

    // All four members are absent.
    static PresentationParam convert() { return {}; }
    // Only bytes is set; the members go in declaration order options, filename, bytes, password,
    // so the other three stay nullopt.
    static PresentationParam parseFromBytes(QByteArray bytes) { return {std::nullopt, std::nullopt, std::move(bytes), std::nullopt}; }

    std::string toString() const
    {
        // An absent string prints as null, so an empty string and a missing one read differently
        // in the output.
        const auto text = [](const std::optional<QString>& value) {
            return value ? value->toStdString() : std::string("null");
        };
        return TextForm("PresentationParam")
            .field("options", options)
            .field("filename", text(filename))
            .field("bytes", bytes)
            .field("password", text(password))
            .str();
    }

    friend bool operator==(const PresentationParam&, const PresentationParam&) = default;
};
