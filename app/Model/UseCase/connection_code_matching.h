#pragma once

#include "Entity/pj_param.h"
#include "Utility/logger.h"

#include <QString>
#include <QStringView>

#include <vector>

// The fixed values of the connection-code scheme. The projectors compute their
// codes with the same suffix, and accept the keyword on connections made by code.
struct ConnectionCodeSettings {
    // Sent as the keyword of every connection made by code (8 upper-case letters).
    QString codeConnectionKeyword = QStringLiteral("ZELVOKEY");
    // Appended to every hash input (3 lower-case letters).
    QString connectionCodeSuffix = QStringLiteral("zvt");
};

// The lengths a typed code may have: 4 digits, or a 2-digit salt and then the 4 digits.
inline constexpr int kFourDigitCodeLength = 4;
inline constexpr int kSixDigitCodeLength = 6;

// djb2 over the UTF-16 units (h = h * 33 + u from 5381), reduced modulo 10000 at
// every step; equal to the exact hash's remainder.
int djb2HashRemainder(QStringView input);

// A projector's code: the salt followed by the 4-digit part for a 6-digit code,
// the 4-digit part alone otherwise.
QString generateConnectionCode(const QString& name, const QString& salt, bool isSixDigits, const QString& suffix);

// The projectors of the list, in order, whose computed code equals the typed one.
// A code counts as 6-digit only when it is exactly 6 characters long.
std::vector<PjInfoPtr> matchConnectionCode(const QString& code, const std::vector<PjInfoPtr>& pjInfoList,
                                           bool isSimpleAPSearched, const ConnectionCodeSettings& settings,
                                           const Logger& logger);
