/*
 * Computes connection codes from a projector name and a salt with a reduced djb2 hash, and picks
 * the projectors in a list whose code equals a typed one. A 4-digit code hashes the name, then the
 * projector's random data, then the suffix. A 6-digit code takes its first two characters as the
 * salt, checks them against the projector's random data when that is required, and puts them in
 * front of the four hash digits.
 */
#include "Model/UseCase/connection_code_matching.h"

namespace {

constexpr int kPrefixLength = 2;
constexpr int kPaddedSaltLength = 5;

} // namespace

int djb2HashRemainder(QStringView input)
{
    // Because h is reduced at every step it stays below 10000, so h * 33 + unit stays far below
    // the 64-bit range.
    std::uint64_t h = 5381 % 10000;
    for (QChar unit : input)
        h = (h * 33 + unit.unicode()) % 10000;
    return static_cast<int>(h);
}

QString generateConnectionCode(const QString& name, const QString& salt, bool isSixDigits, const QString& suffix)
{
    const QString fourDigits =
        QStringLiteral("%1").arg(djb2HashRemainder(QString(name + salt + suffix)), 4, 10, QLatin1Char('0'));
    return isSixDigits ? salt + fourDigits : fourDigits;
}

std::vector<PjInfoPtr> matchConnectionCode(const QString& code, const std::vector<PjInfoPtr>& pjInfoList,
                                           bool isSimpleAPSearched, const ConnectionCodeSettings& settings,
                                           const Logger& logger)
{
    const bool isSixDigits = code.size() == kSixDigitCodeLength;
    const QString prefix = isSixDigits ? code.left(kPrefixLength) : QString();
    std::vector<PjInfoPtr> matches;
    for (const PjInfoPtr& pj : pjInfoList) {
        // A projector found by manual search without random data has nothing to hash with, so it
        // is skipped.
        if (pj->randomData.isEmpty() && pj->isFindManualMode) {
            logger.debug(("Random Data is Empty " + pj->name).toStdString());
            continue;
        }
        QString salt = pj->randomData;
        if (isSixDigits) {
            if (!pj->isFindEasyMode) {
                logger.debug(("Not Found by SimpleAP: " + pj->name).toStdString());
                continue;
            }
            const bool checkSalt =
                pj->isFindManualMode || (isSimpleAPSearched && pj->pjStatus != PjStatus::needPreConnectSearch);
            // The two typed salt digits are padded on the left to five characters: "07" becomes
            // "00007", the form in which randomData is compared.
            const QString paddedPrefix = prefix.rightJustified(kPaddedSaltLength, QLatin1Char('0'));
            if (checkSalt && pj->randomData != paddedPrefix) {
                logger.debug(("Error: pjSalt: " + pj->randomData + " " + paddedPrefix).toStdString());
                continue;
            }
            // The hash then uses the two typed digits, not the padded random data.
            salt = prefix;
        }
        if (generateConnectionCode(pj->name, salt, isSixDigits, settings.connectionCodeSuffix) == code)
            matches.push_back(pj);
    }
    return matches;
}
