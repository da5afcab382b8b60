/*
 * Drives a projector's internal HTTPS interface through a shared web API client. checkTwx2 asks
 * whether a whiteboard file is waiting, requestTwx2 streams it to a path under a size bound, and
 * notifyReceivedEnd asks the projector to delete it. init must complete first, since every request
 * URL is built from the address it stores. storingBound combines the configured maximum with the
 * free space reported for the target folder. Any fetch that does not end in a received file
 * removes whatever was written at the path.
 */
#include "Model/Driver/twx2_receiver.h"

#include "Model/Driver/disk_free_space.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr const char* kScheme = "https://";
constexpr const char* kFilePath = "/api/app/internal/qomb?internal.twx2";
constexpr const char* kDeletePath = "/api/app/internal?cmd=DELETETWX";
constexpr const char* kCheckPath = "/api/app/internal?cmd=CHECKTWX";

} // namespace

Twx2Receiver::Twx2Receiver(Logger logger, std::shared_ptr<WebApiClientIf> webApiClient,
                           std::chrono::milliseconds timeout, quint16 webPort, Twx2StoringBound bound)
    : _logger(std::move(logger)),
      _webApiClient(std::move(webApiClient)),
      _timeout(timeout),
      _webPort(webPort),
      _maxStoredBytes(bound.maxBytes),
      _freeSpace(bound.freeSpace ? std::move(bound.freeSpace) : StorageCheck::FreeSpaceQuery(diskFreeBytesAvailable))
{
}

QCoro::Task<> Twx2Receiver::init(QString ipAddr)
{
    co_await _webApiClient->init();
    // The address is stored only after the client is ready; if the client's init throws, the
    // address stays unset.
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
        // The body must be exactly "01" or "00"; any other text, including one with a trailing
        // newline, counts as a failed check.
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

qint64 Twx2Receiver::storingBound(const QString& path) const
{
    std::uint64_t freeBytes = 0;
    try {
        // The query is given the absolute folder that will hold the file, not the file path
        // itself.
        freeBytes = _freeSpace(QFileInfo(path).absolutePath().toStdU16String());
    } catch (const DiskFreeSpaceError& e) {
        // The save's own check let the file come; a full volume still ends its writing.
        _logger.error("The free space for the file cannot be read (error " + std::to_string(e.code()) + ")");
        return _maxStoredBytes;
    }
    // Example: with kMinimumFreeBytes + 4096 bytes free and the default 1 GiB maximum, room is
    // 4096 and so is the bound; with less free space than the margin, room is 0 and any non-empty
    // body is refused.
    const std::uint64_t margin = StorageCheck::kMinimumFreeBytes;
    const std::uint64_t room = freeBytes > margin ? freeBytes - margin : 0;
    return static_cast<qint64>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(_maxStoredBytes)));
}

QCoro::Task<FetchTwx2Result> Twx2Receiver::requestTwx2(QString path)
{
    FetchTwx2Result result = FetchTwx2Result::failed;
    try {
        const QString fileUrl = url(kFilePath);
        QMap<QByteArray, QByteArray> headers;
        headers.insert("Referer", fileUrl.toUtf8());
        // The bound is worked out once before the request, from the free space at that moment.
        const qint64 bound = storingBound(path);
        const WebApiFileResponse response =
            co_await _webApiClient->requestToFile(fileUrl, headers, _timeout, path, bound);
        if (response.status != 200) {
            _logger.error("Receive Failed, Status Code: " + std::to_string(response.status));
        } else if (response.size > 0) {
            _logger.debug("Received file of " + std::to_string(response.size) + " bytes");
            co_return FetchTwx2Result::received;
        }
    } catch (const WebApiBodyTooLarge& e) {
        _logger.error(std::string("Receive refused, it stays on the projector: ") + e.what());
        // Only an oversized body yields tooLarge, which lets the caller tell a refusal apart from
        // a transfer failure.
        result = FetchTwx2Result::tooLarge;
    } catch (const WebApiTimeout& e) {
        _logger.error(std::string("Receive timed out: ") + e.what());
    } catch (const std::exception& e) {
        _logger.error(std::string("Receive Failed: ") + e.what());
    }
    // An error page or an empty answer is not a whiteboard file.
    QFile::remove(path);
    co_return result;
}

QCoro::Task<FileReceiveResult> Twx2Receiver::notifyReceivedEnd()
{
    try {
        const QString deleteUrl = url(kDeletePath);
        const WebApiResponse response = co_await _webApiClient->requestNoHeader(deleteUrl, _timeout);
        // Only status 200 counts as success; the body is not inspected.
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
