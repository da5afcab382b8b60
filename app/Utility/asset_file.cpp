/*
 * Joins the key onto the folder that applicationAssetFolder returns.
 */
#include "Utility/asset_file.h"

#include "runtime/asset_folder.h"

#include <QDir>

QString assetFilePath(const QString& key)
{
    return QDir(applicationAssetFolder()).filePath(key);
}
