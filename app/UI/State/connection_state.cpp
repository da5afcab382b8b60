/*
 * Makes ConnectionState values and their log text. The field-less cases come from a table built
 * once, with one object per case, so repeated calls return the same pointer and the notifier sees
 * no change. The three message cases allocate a new object on every call. toString looks up the
 * case name in kCaseNames using the enum's numeric value.
 */
#include "UI/State/connection_state.h"

#include <array>

namespace {

// Must name the cases in the exact order of ConnectionState::Case, and its size sets how many
// shared objects are made.
constexpr std::array<const char*, 11> kCaseNames = {"connecting",
                                                    "connected",
                                                    "canceling",
                                                    "canceled",
                                                    "disconnecting",
                                                    "disconnected",
                                                    "connectionError",
                                                    "keywordError",
                                                    "connectionCodeError",
                                                    "wifiChangeError",
                                                    "ipAddressConnectionError"};

} // namespace

// Built once through a function-local static. The three message cases also get an empty-message
// object here, but none of the shown factories asks for them.
ConnectionState::Ptr ConnectionState::shared(Case c)
{
    // One immutable object per field-less case, made on first use.
    static const auto values = [] {
        std::array<Ptr, kCaseNames.size()> all;
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = Ptr(new ConnectionState(static_cast<Case>(i), QString()));
        return all;
    }();
    return values.at(static_cast<size_t>(c));
}

ConnectionState::Ptr ConnectionState::connecting()
{
    return shared(Case::connecting);
}
ConnectionState::Ptr ConnectionState::connected()
{
    return shared(Case::connected);
}
ConnectionState::Ptr ConnectionState::canceling()
{
    return shared(Case::canceling);
}
ConnectionState::Ptr ConnectionState::canceled()
{
    return shared(Case::canceled);
}
ConnectionState::Ptr ConnectionState::disconnecting()
{
    return shared(Case::disconnecting);
}
ConnectionState::Ptr ConnectionState::disconnected()
{
    return shared(Case::disconnected);
}
ConnectionState::Ptr ConnectionState::keywordError()
{
    return shared(Case::keywordError);
}
ConnectionState::Ptr ConnectionState::wifiChangeError()
{
    return shared(Case::wifiChangeError);
}

ConnectionState::Ptr ConnectionState::connectionError(QString messeage)
{
    return Ptr(new ConnectionState(Case::connectionError, std::move(messeage)));
}

ConnectionState::Ptr ConnectionState::connectionCodeError(QString message)
{
    return Ptr(new ConnectionState(Case::connectionCodeError, std::move(message)));
}

ConnectionState::Ptr ConnectionState::ipAddressConnectionError(QString message)
{
    return Ptr(new ConnectionState(Case::ipAddressConnectionError, std::move(message)));
}

QString ConnectionState::toString() const
{
    QString fields;
    switch (_case) {
    // Example: connectionError("timeout") prints ConnectionState.connectionError(messeage:
    // timeout), with a different label from the other two message cases.
    case Case::connectionError: fields = QStringLiteral("messeage: ") + _message; break;
    case Case::connectionCodeError:
    case Case::ipAddressConnectionError: fields = QStringLiteral("message: ") + _message; break;
    // Field-less cases leave the parentheses empty, as in ConnectionState.connected().
    default: break;
    }
    return QStringLiteral("ConnectionState.%1(%2)")
        .arg(QString::fromLatin1(kCaseNames.at(static_cast<size_t>(_case))), fields);
}
