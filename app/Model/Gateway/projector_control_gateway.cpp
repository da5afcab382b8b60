/*
 * Asks a projector for its model over the control protocol. queryModel opens a fresh client from
 * the factory, sends the fixed frame from projectorInfoRequest, closes its sending side and then
 * reads events. analyzeRecvPackets judges each data chunk on its own, and getPJModelNumber takes
 * the model from kModelOffset on. The callback runs once, with the last model found or nothing.
 */
#include "Model/Gateway/projector_control_gateway.h"

#include <QStringDecoder>

namespace {

const QByteArray kMagic = QByteArrayLiteral("QDR/PL.net");
constexpr char kSuccessStatus = 0x20;

} // namespace

ProjectorControlGateway::ProjectorControlGateway(
    std::function<std::unique_ptr<TcpClientDriverInterface>()> makeTcpClient, quint16 port,
    std::chrono::milliseconds timeout)
    : _makeTcpClient(std::move(makeTcpClient)), _port(port), _timeout(timeout)
{
}

QByteArray ProjectorControlGateway::projectorInfoRequest()
{
    // Ten magic bytes, eight command bytes and sixteen zero bytes make 34.
    QByteArray frame = kMagic;
    frame.append(QByteArray::fromHex("2002"
                                     "0000"
                                     "00"
                                     "010601"));
    frame.append(QByteArray(16, '\0'));
    return frame;
}

bool ProjectorControlGateway::analyzeRecvPackets(const QByteArray& chunk)
{
    // Below 18 bytes the header is incomplete; this check also keeps indexes 10 to 17 inside the
    // chunk.
    if (chunk.size() < kModelOffset)
        return false;
    // Bytes 12 and 13 are zero in the request; a reply that changes either is not ours.
    return chunk.startsWith(kMagic) && chunk[10] == 0x20 && chunk[11] == 0x02 && chunk[12] == 0 && chunk[13] == 0 &&
           chunk[14] == kSuccessStatus && chunk[15] == 0x01 && chunk[16] == 0x06 && chunk[17] == 0x01;
}

std::optional<QString> ProjectorControlGateway::getPJModelNumber(const QByteArray& chunk, int offset)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString serial = decoder.decode(chunk.mid(offset));
    if (decoder.hasError())
        return std::nullopt;
    const Logger logger("ProjectorControlGateway");
    logger.debug("Projector Serial Number: " + serial.toStdString());
    // A decoded serial of 8 characters gives its first 4; one of 3 gives nothing.
    if (serial.size() < 4)
        return std::nullopt;
    const QString model = serial.left(4);
    logger.debug("Projector Model Number: " + model.toStdString());
    return model;
}

QCoro::Task<> ProjectorControlGateway::queryModel(QString host,
                                                  std::function<void(std::optional<QString> model)> onAnswer)
{
    using Kind = TcpClientDriverInterface::Event::Kind;
    std::optional<QString> model;
    bool answered = false;
    // Several branches answer, so the flag lets only the first one reach onAnswer.
    const auto answer = [&] {
        if (answered)
            return;
        answered = true;
        onAnswer(model);
    };
    const auto client = _makeTcpClient();
    const QByteArray request = projectorInfoRequest();
    const bool connected = co_await client->connectToHost(host, _port, _timeout);
    bool sentRequest = false;
    if (connected)
        sentRequest = co_await client->writeAndCloseSending(request);
    if (!sentRequest) {
        _logger.error("Projector model query: " + client->errorString().toStdString());
        answer();
        co_return;
    }
    for (;;) {
        const auto event = co_await client->nextEvent(_timeout);
        switch (event.kind) {
        case Kind::data:
            // A failing chunk answers at once with whatever model was found so far. break leaves
            // only the switch, so reading goes on until end, error or timeout, and the guard drops
            // the later answers.
            if (!analyzeRecvPackets(event.data)) {
                answer();
                break;
            }
            if (const auto found = getPJModelNumber(event.data, kModelOffset))
                model = *found;
            break;
        case Kind::error:
            _logger.error("Projector model query: " + event.error.toStdString());
            answer();
            co_return;
        case Kind::timeout:
            _logger.error("Projector model query: no end of the reply");
            answer();
            co_return;
        case Kind::end: answer(); co_return;
        }
    }
}
