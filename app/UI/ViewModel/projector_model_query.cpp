// The projector model query over the projector control protocol, reported as PJInfo.
#include "UI/ViewModel/google_analytics_manager.h"

#include <QStringDecoder>

namespace {

const QByteArray kMagic = QByteArrayLiteral("QDR/PL.net");
constexpr int kModelOffset = 18;
constexpr char kSuccessStatus = 0x20;

} // namespace

QByteArray GoogleAnalyticsManager::projectorInfoRequest()
{
    QByteArray frame = kMagic;
    frame.append(QByteArray::fromHex("2002" "0000" "00" "010601"));
    frame.append(QByteArray(16, '\0'));
    return frame;
}

bool GoogleAnalyticsManager::analyzeRecvPackets(const QByteArray& chunk)
{
    if (chunk.size() < kModelOffset)
        return false;
    // Bytes 12 and 13 are zero in the request; a reply that changes either is not ours.
    return chunk.startsWith(kMagic) && chunk[10] == 0x20 && chunk[11] == 0x02 && chunk[12] == 0 && chunk[13] == 0 &&
           chunk[14] == kSuccessStatus && chunk[15] == 0x01 && chunk[16] == 0x06 && chunk[17] == 0x01;
}

std::optional<QString> GoogleAnalyticsManager::getPJModelNumber(const QByteArray& chunk, int offset)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString serial = decoder.decode(chunk.mid(offset));
    if (decoder.hasError())
        return std::nullopt;
    Logger("GoogleAnalyticsManager").debug("Projector Serial Number: " + serial.toStdString());
    if (serial.size() < 4)
        return std::nullopt;
    const QString model = serial.left(4);
    Logger("GoogleAnalyticsManager").debug("Projector Model Number: " + model.toStdString());
    return model;
}

QCoro::Task<> GoogleAnalyticsManager::sendProjectorInfo(PjInfoPtr projector)
{
    using Kind = TcpClientDriverInterface::Event::Kind;
    QString model = QStringLiteral("Unknown.");
    bool sent = false;
    const auto report = [&] {
        if (sent)
            return;
        sent = true;
        sendLogEvent(QStringLiteral("PJInfo"), {model, QStringLiteral("Enabled"), QStringLiteral("Enabled")});
    };
    const auto timeout = _deps.projectorQueryTimeout;
    const auto client = _deps.makeTcpClient();
    const QString host = projector->ipAddress;
    const QByteArray request = projectorInfoRequest();
    const bool connected = co_await client->connectToHost(host, _deps.projectorControlPort, timeout);
    bool sentRequest = false;
    if (connected)
        sentRequest = co_await client->writeAndCloseSending(request);
    if (!sentRequest) {
        _logger.error("Projector model query: " + client->errorString().toStdString());
        report();
        co_return;
    }
    for (;;) {
        const auto event = co_await client->nextEvent(timeout);
        switch (event.kind) {
        case Kind::data:
            if (!analyzeRecvPackets(event.data)) {
                report();
                break;
            }
            if (const auto found = getPJModelNumber(event.data, kModelOffset))
                model = *found;
            break;
        case Kind::error:
            _logger.error("Projector model query: " + event.error.toStdString());
            report();
            co_return;
        case Kind::timeout:
            _logger.error("Projector model query: no end of the reply");
            report();
            co_return;
        case Kind::end:
            report();
            co_return;
        }
    }
}
