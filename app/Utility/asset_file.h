#pragma once

#include <QString>

// Full path of an application asset named by its key ("assets/images/setting.png"),
// inside the asset folder beside the executable (or the folder named by ZT_ASSET_DIR).
QString assetFilePath(const QString& key);
