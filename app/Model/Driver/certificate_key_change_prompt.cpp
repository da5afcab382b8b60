#include "Model/Driver/certificate_key_change_prompt.h"

void CertificateKeyChangePrompt::setHandler(Handler handler) { _handler = std::move(handler); }

QCoro::Task<bool> CertificateKeyChangePrompt::acceptChangedKey(QString address)
{
    // Held for the question's length: the screens may set another handler meanwhile.
    const Handler handler = _handler;
    if (!handler)
        co_return false;
    const bool accepted = co_await handler(std::move(address));
    co_return accepted;
}
