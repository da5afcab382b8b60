/*
 * Checks decodeBase64 against Qt's strict decoder on hand-picked malformed and edge texts plus
 * random valid encodings, comparing both acceptance and decoded bytes.
 */
#include "common/base64_decode.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The decoder decides as Qt's strict decoder does, on canonical text and on any other.
TEST(Base64DecodeTest, DecidesAsQtsStrictDecoder)
{
    std::vector<QByteArray> texts = {
        "",           "AAEC", "/w==",  "+/8=",  "QR==",   "QUI=",     "A===", "====", "AB=C",
        "not*base64", "AAE",  "AAECA", "AA EC", "AA\nEC", "AAEC====", "=AAE", "-_8=", "AAEC\xc3\xa4"};
    // The fixed seed gives the same random inputs on every run; sizes 0 to 39 cover every
    // remainder mod 3 and so every padding form.
    std::mt19937 random(7);
    for (int size = 0; size < 40; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random());
        texts.push_back(bytes.toBase64());
    }
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto qt = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        const auto ours = decodeBase64(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        // Acceptance must agree before the bytes are compared.
        ASSERT_EQ(ours.has_value(), bool(qt));
        if (ours) {
            EXPECT_EQ(*ours, qt.decoded);
        }
    }
}

} // namespace
