#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// Standard base64 (RFC 4648, "+/" and "=" padding) to bytes; nothing for text that is not
// base64. Decides as QByteArray::fromBase64Encoding with AbortOnBase64DecodingErrors, and
// decodes canonical text (whole quads, padding only at the end) several times faster.
std::optional<QByteArray> decodeBase64(std::string_view text);
