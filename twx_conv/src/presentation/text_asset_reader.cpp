/*
 * Reads asset files as UTF-8 text under a mutex and caches each text by the exact key it was asked
 * for. Validation and the disk read happen only on a cache miss. A key that fails is never cached,
 * so a later call tries it again.
 */
#include "presentation/text_asset_reader.h"

#include "runtime/asset_folder.h"

#include <QDir>
#include <QFile>

TextAssetReader::TextAssetReader(QString assetFolder) : _assetFolder(std::move(assetFolder)) {}

TextAssetReader& TextAssetReader::application()
{
    // A function-local static is built once, on the first call, so the asset folder is fixed then
    // and later environment changes do not move it.
    static TextAssetReader reader(defaultAssetFolder());
    return reader;
}

QString TextAssetReader::defaultAssetFolder()
{
    return applicationAssetFolder();
}

QString TextAssetReader::readText(const QString& key)
{
    // The lock is held through the disk read, so concurrent misses are handled one at a time.
    std::lock_guard lock(_mutex);
    if (const auto found = _texts.constFind(key); found != _texts.constEnd())
        return *found;

    // Keys are fixed names of our own scripts; refuse anything that would leave the folder.
    const QString cleanKey = QDir::cleanPath(key);
    if (cleanKey.isEmpty() || QDir::isAbsolutePath(cleanKey) || cleanKey.startsWith(QLatin1String("..")))
        throw AssetReadException("Invalid asset key: " + key.toStdString());

    QFile file(QDir(_assetFolder).filePath(cleanKey));
    if (!file.open(QIODevice::ReadOnly))
        throw AssetReadException("Cannot read asset " + key.toStdString() + ": " + file.errorString().toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    // The cache is keyed by the raw key, so "a/./b" and "a/b" are read and stored separately.
    _texts.insert(key, text);
    return text;
}
