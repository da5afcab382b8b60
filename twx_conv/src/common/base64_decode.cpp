/*
 * Decodes base64 text with a strict table-driven decoder first; any other form goes to Qt's
 * decoder in its aborting mode. A failure of both gives nothing.
 */
#include "common/base64_decode.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kInvalid = 0xff;

// Maps each alphabet character to its 6-bit value and every other byte to kInvalid, built at
// compile time.
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

std::uint32_t value(char c)
{
    return kValues[static_cast<unsigned char>(c)];
}

// Whole quads of the alphabet, the last one with up to two "=": nothing for any other text.
std::optional<QByteArray> decodeCanonical(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    // Text here is a nonzero multiple of four long, so text.size() - 2 is in range.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    // Example: 8 characters ending in one '=' give 8 / 4 * 3 - 1 = 5 bytes; empty text gives an
    // empty array.
    QByteArray out(static_cast<qsizetype>(text.size() / 4 * 3 - padding), Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    // A padded last quad is kept out of the loop, which then sees only full quads.
    const size_t whole = text.size() - (padding ? 4 : 0);
    std::uint32_t invalid = 0;
    for (size_t i = 0; i < whole; i += 4) {
        const std::uint32_t a = value(text[i]), b = value(text[i + 1]), c = value(text[i + 2]), d = value(text[i + 3]);
        // Bytes are written even for bad characters; the OR is tested once after the loop, and any
        // kInvalid drops the whole output.
        invalid |= a | b | c | d;
        const std::uint32_t quad = (a << 18) | (b << 12) | (c << 6) | d;
        *target++ = static_cast<unsigned char>(quad >> 16);
        *target++ = static_cast<unsigned char>(quad >> 8);
        *target++ = static_cast<unsigned char>(quad);
    }
    if (invalid & 0xc0) // kInvalid has the high bits set, no value of the alphabet has
        return std::nullopt;
    if (padding) {
        const size_t i = whole;
        const std::uint32_t a = value(text[i]), b = value(text[i + 1]);
        const std::uint32_t c = padding == 1 ? value(text[i + 2]) : 0;
        // An '=' among the characters that should carry data maps to kInvalid and fails here.
        if ((a | b | c) & 0xc0)
            return std::nullopt;
        const std::uint32_t quad = (a << 18) | (b << 12) | (c << 6);
        *target++ = static_cast<unsigned char>(quad >> 16);
        if (padding == 1)
            *target = static_cast<unsigned char>(quad >> 8);
    }
    return out;
}

} // namespace

std::optional<QByteArray> decodeBase64(std::string_view text)
{
    if (auto decoded = decodeCanonical(text))
        return decoded;
    // Reached for text the strict path rejects, such as lengths not a multiple of four or '='
    // inside the text.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}
