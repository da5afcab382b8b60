/*
 * Takes a non-empty ZT_ASSET_DIR as given; otherwise joins the build-time ZT_ASSET_SUBDIR to the
 * executable's folder.
 */
#include "runtime/asset_folder.h"

#include <QCoreApplication>
#include <QDir>

QString applicationAssetFolder()
{
    if (const QString folder = qEnvironmentVariable("ZT_ASSET_DIR"); !folder.isEmpty())
        return folder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ZT_ASSET_SUBDIR));
}
