#include "Model/Driver/twx2_receiver.h"

#include <QFile>

namespace {

constexpr const char* kScheme = "https://";
constexpr const char* kFilePath = "/api/app/internal/qomb?internal.twx2";
constexpr const char* kDeletePath = "/api/app/internal?cmd=DELETETWX";
constexpr const char* kCheckPath = "/api/app/internal?cmd=CHECKTWX";

} // namespace

Twx2Receiver::Twx2Receiver(Logger logger, std::shared_ptr<WebApiClientIf> webApiClient,
                           std::chrono::milliseconds timeout, quint16 webPort)
    : _logger(std::move(logger)), _webApiClient(std::move(webApiClient)), _timeout(timeout), _webPort(webPort)
{
}

QCoro::Task<> Twx2Receiver::init(QString ipAddr)
{
    co_await _webApiClient->init();
    _ipAddr = std::move(ipAddr);
}

void Twx2Receiver::dispose()
{
    _webApiClient->dispose();
}

QString Twx2Receiver::url(const char* path) const
{
    const QString port = _webPort == 0 ? QString() : QStringLiteral(":%1").arg(_webPort);
    return QString::fromLatin1(kScheme) + _ipAddr + port + QString::fromLatin1(path);
}

QCoro::Task<CheckTwx2Response> Twx2Receiver::checkTwx2()
{
    try {
        const QString checkUrl = url(kCheckPath);
        const WebApiResponse response = co_await _webApiClient->requestNoHeader(checkUrl, _timeout);
        if (response.status != 200) {
            _logger.error("Check Failed, Status Code: " + std::to_string(response.status));
            co_return CheckTwx2Response::checkFailed;
        }
        if (response.body == "01")
            co_return CheckTwx2Response::fileExist;
        if (response.body == "00")
            co_return CheckTwx2Response::fileNotFound;
        co_return CheckTwx2Response::checkFailed;
    } catch (const WebApiTimeout& e) {
        _logger.error(std::string("Check timed out: ") + e.what());
    } catch (const std::exception& e) {
        _logger.error(std::string("HTTP Other Error {") + e.what() + "}");
    }
    co_return CheckTwx2Response::checkFailed;
}

QCoro::Task<bool> Twx2Receiver::requestTwx2(QString path)
{
    try {
        const QString fileUrl = url(kFilePath);
        QMap<QByteArray, QByteArray> headers;
        headers.insert("Referer", fileUrl.toUtf8());
        const WebApiFileResponse response =
            co_await _webApiClient->requestToFile(fileUrl, headers, _timeout, path, kMaxFileBytes);
        if (response.status != 200) {
            _logger.error("Receive Failed, Status Code: " + std::to_string(response.status));
        } else if (response.size > 0) {
            _logger.debug("Received file of " + std::to_string(response.size) + " bytes");
            co_return true;
        }
    } catch (const WebApiBodyTooLarge& e) {
        _logger.error(std::string("Receive refused, it stays on the projector: ") + e.what());
    } catch (const WebApiTimeout& e) {
        _logger.error(std::string("Receive timed out: ") + e.what());
    } catch (const std::exception& e) {
        _logger.error(std::string("Receive Failed: ") + e.what());
    }
    // An error page or an empty answer is not a whiteboard file.
    QFile::remove(path);
    co_return false;
}

QCoro::Task<FileReceiveResult> Twx2Receiver::notifyReceivedEnd()
{
    try {
        const QString deleteUrl = url(kDeletePath);
        const WebApiResponse response = co_await _webApiClient->requestNoHeader(deleteUrl, _timeout);
        if (response.status == 200)
            co_return FileReceiveResult::succeeded;
        _logger.error("Notify Failed, Status Code: " + std::to_string(response.status));
    } catch (const WebApiTimeout& e) {
        _logger.error(std::string("Notify timed out: ") + e.what());
    } catch (const std::exception& e) {
        _logger.error(std::string("Notify Failed: ") + e.what());
    }
    co_return FileReceiveResult::failed;
}
