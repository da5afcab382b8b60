#include "presentation/text_asset_reader.h"

#include "runtime/asset_folder.h"

#include <QDir>
#include <QFile>

TextAssetReader::TextAssetReader(QString assetFolder) : m_assetFolder(std::move(assetFolder)) {}

TextAssetReader& TextAssetReader::application()
{
    static TextAssetReader reader(defaultAssetFolder());
    return reader;
}

QString TextAssetReader::defaultAssetFolder() { return applicationAssetFolder(); }

QString TextAssetReader::readText(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
        return *found;

    // Keys are fixed names of our own scripts; refuse anything that would leave the folder.
    const QString cleanKey = QDir::cleanPath(key);
    if (cleanKey.isEmpty() || QDir::isAbsolutePath(cleanKey) || cleanKey.startsWith(QLatin1String("..")))
        throw AssetReadException("Invalid asset key: " + key.toStdString());

    QFile file(QDir(m_assetFolder).filePath(cleanKey));
    if (!file.open(QIODevice::ReadOnly))
        throw AssetReadException("Cannot read asset " + key.toStdString() + ": " + file.errorString().toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    m_texts.insert(key, text);
    return text;
}
