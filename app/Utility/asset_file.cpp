#include "Utility/asset_file.h"

#include "presentation/text_asset_reader.h"

#include <QDir>

QString assetFilePath(const QString& key)
{
    return QDir(TextAssetReader::defaultAssetFolder()).filePath(key);
}
