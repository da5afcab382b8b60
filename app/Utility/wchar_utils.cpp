/*
 * Copies text between QString and fixed UTF-16 and byte fields. Text goes across unit for unit,
 * since QString already stores UTF-16. Fixed fields are cut to their size, and reads skip zero
 * units or bytes wherever they stand, so padding never reaches the string.
 */
#include "Utility/wchar_utils.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

std::unique_ptr<char16_t[]> toNativeWChar(const QString& text)
{
    auto buffer = std::make_unique<char16_t[]>(static_cast<std::size_t>(text.size()) + 1);
    // Units are copied as they are, so a surrogate pair stays two units.
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), buffer.get());
    buffer[static_cast<std::size_t>(text.size())] = u'\0';
    return buffer;
}

void toArrayWChar(const QString& text, std::span<char16_t> field)
{
    // An empty field has no room even for the zero, so nothing is written.
    if (field.empty())
        return;
    // Keeps one unit for the terminator: a 70-unit text in a 64-unit field copies 63 units.
    auto count = std::min(static_cast<std::size_t>(text.size()), field.size() - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), count, field.begin());
    field[count] = u'\0';
}

QString convertArrayWChartoString(std::span<const char16_t> field)
{
    QString text;
    text.reserve(static_cast<qsizetype>(field.size()));
    for (char16_t unit : field)
        if (unit != u'\0')
            text.append(QChar(unit));
    return text;
}

void convertStrToArrayUnsignedChar(const QString& text, std::span<unsigned char> field)
{
    auto count = std::min(static_cast<std::size_t>(text.size()), field.size());
    for (std::size_t i = 0; i < count; ++i)
        field[i] = static_cast<unsigned char>(text.at(static_cast<qsizetype>(i)).unicode() & 0xFF);
}

QString convertArrayUnsignedCharToStr(std::span<const unsigned char> field)
{
    QString text;
    for (unsigned char byte : field)
        if (byte != 0)
            text.append(QChar(static_cast<char16_t>(byte)));
    return text;
}

QString convertArrayUnsignedCharToStrUniqueInfo(std::span<const unsigned char> field)
{
    QStringList groups;
    for (unsigned char byte : field)
        groups.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    return groups.join(QLatin1Char('-'));
}

void convertStrUniqueInfoToArrayUnsignedChar(const QString& text, std::span<unsigned char> field)
{
    // Leaves the field untouched. Splitting an empty text would yield one empty group, and that
    // group would fail to parse.
    if (text.isEmpty())
        return;
    const QStringList groups = text.split(QLatin1Char('-'));
    auto count = std::min(static_cast<std::size_t>(groups.size()), field.size());
    for (std::size_t i = 0; i < count; ++i) {
        const QString& group = groups.at(static_cast<qsizetype>(i));
        bool ok = false;
        uint value = group.toUInt(&ok, 16);
        // toUInt alone accepts a longer group with leading zeros such as "0ff", so the length
        // check refuses it; a failed parse covers empty groups.
        if (!ok || group.size() > 2 || value > 0xFF)
            throw std::invalid_argument("Invalid unique information: " + text.toStdString());
        field[i] = static_cast<unsigned char>(value);
    }
}
