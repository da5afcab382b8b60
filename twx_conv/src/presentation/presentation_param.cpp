/*
 * Builds the parameter's text form through TextForm; an absent optional string is written as the
 * word null, and a present one is converted with toStdString.
 */
#include "twx_conv/presentation_param.h"

#include "common/text_form.h"

std::string PresentationParam::toString() const
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? value->toStdString() : std::string("null");
    };
    return TextForm("PresentationParam")
        .field("options", options)
        .field("filename", text(filename))
        .field("bytes", bytes)
        .field("password", text(password))
        .field("maxFiles", maxFiles)
        .field("path", text(path))
        .str();
}
