#pragma once

#include <QString>

// The application's asset folder: data/ondrel_assets beside the executable, or the folder
// that the environment variable ZT_ASSET_DIR names (tests, tools and the demo road).
QString applicationAssetFolder();
