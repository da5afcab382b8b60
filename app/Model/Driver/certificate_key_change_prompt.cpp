#include "Model/Driver/certificate_key_change_prompt.h"

namespace {

// The handler is held for the question's length: the screens may set another one meanwhile,
// and a withdrawn question runs on until the user or the window closes it.
QCoro::Task<bool> ask(CertificateKeyChangePromptIF::Handler handler, QString address)
{
    const bool accepted = co_await handler(std::move(address));
    co_return accepted;
}

} // namespace

void CertificateKeyChangePrompt::setHandler(Handler handler)
{
    _handler = std::move(handler);
}

QCoro::Task<bool> CertificateKeyChangePrompt::acceptChangedKey(QString address)
{
    if (!_handler)
        co_return false;
    const std::optional<bool> accepted =
        co_await _questions.answer<bool>([&] { return ask(_handler, std::move(address)); });
    co_return accepted.value_or(false);
}

void CertificateKeyChangePrompt::withdraw()
{
    _questions.close();
}

void CertificateKeyChangePrompt::allow()
{
    _questions.reopen();
}
