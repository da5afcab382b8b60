/*
 * Loads the pin file on first use and keeps host-to-pin pairs in a sorted map. pin reads from the
 * map, and setPin updates it and rewrites the whole file as indented JSON. An empty file counts as
 * no pins, while a file that is not a JSON object makes every call throw until it is readable.
 */
#include "Model/Driver/certificate_pin_store.h"

#include "Utility/bounded_json.h"

CertificatePinStore::CertificatePinStore(std::unique_ptr<SupportDirectoryIOIF> file, Logger logger)
    : _file(std::move(file)), _logger(std::move(logger))
{
}

QCoro::Task<> CertificatePinStore::load()
{
    if (_loaded)
        co_return;
    if (!_bound) {
        // The file object takes its path only once; after a failed bind the reads fail instead.
        _bound = true;
        const QString fileName = QString::fromLatin1(kFileName);
        co_await _file->init(fileName);
    }
    const QString text = co_await _file->readFile();
    // Set before parsing so an empty file is not read again. The damaged-file branch below clears
    // it, so the next call rereads the file and throws again.
    _loaded = true;
    if (text.trimmed().isEmpty())
        co_return;
    nlohmann::json json;
    try {
        json = parseBoundedJson<nlohmann::json>(text.toStdString());
    } catch (const std::exception&) {
        json = nullptr;
    }
    if (!json.is_object()) {
        // A damaged file must not unpin anything silently: refuse until it is repaired.
        _logger.error("Certificate pin file is unreadable");
        _loaded = false;
        throw std::runtime_error("certificate pin file is unreadable");
    }
    for (const auto& [host, pin] : json.items()) {
        // Values that are not strings are dropped; they do not fail the load.
        if (pin.is_string())
            _pins[QString::fromStdString(host)] = QByteArray::fromStdString(pin.get<std::string>());
    }
}

QCoro::Task<std::optional<QByteArray>> CertificatePinStore::pin(QString host)
{
    co_await load();
    const auto it = _pins.find(host);
    co_return it == _pins.end() ? std::nullopt : std::optional<QByteArray>(it->second);
}

QCoro::Task<> CertificatePinStore::setPin(QString host, QByteArray pin)
{
    co_await load();
    _pins[host] = pin;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [h, p] : _pins)
        json[h.toStdString()] = p.toStdString();
    const QString text = QString::fromStdString(json.dump(2));
    co_await _file->writeFile(text);
}
