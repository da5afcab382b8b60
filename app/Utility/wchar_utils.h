#pragma once

#include <QString>

#include <memory>
#include <span>

// Conversions between the application's texts and the engine library's UTF-16
// buffers, fixed UTF-16 fields and 6-byte fields.

// A new zero-terminated copy of the text's UTF-16 units, for one call's argument.
std::unique_ptr<char16_t[]> toNativeWChar(const QString& text);

// Writes at most capacity - 1 units and a zero unit after them; a longer text is cut.
void toArrayWChar(const QString& text, std::span<char16_t> field);

// Reads every unit of the field and drops each zero unit, also units after a zero.
QString convertArrayWChartoString(std::span<const char16_t> field);

// Each character's low 8 bits as one byte, at most the field's size; the rest is left as it is.
void convertStrToArrayUnsignedChar(const QString& text, std::span<unsigned char> field);

// The bytes in order, zero bytes dropped, each remaining byte one character.
QString convertArrayUnsignedCharToStr(std::span<const unsigned char> field);

// The bytes as lower-case two-digit hexadecimal numbers joined by "-" (00-1a-2b-3c-4d-5e).
QString convertArrayUnsignedCharToStrUniqueInfo(std::span<const unsigned char> field);

// Each "-"-separated hexadecimal group as one byte, at most the field's size.
// Throws std::invalid_argument for a group that is not a hexadecimal byte.
void convertStrUniqueInfoToArrayUnsignedChar(const QString& text, std::span<unsigned char> field);
