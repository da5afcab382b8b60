/*
 * Builds the converter that runs each presentation in a worker program, found beside the asset
 * folder and started with the default limits.
 */
#include "twx_conv/twx2_convert.h"

#include "runtime/asset_folder.h"
#include "worker/parent/worker_presentation_converter.h"

#include <QDir>

namespace Twx2Convert {

std::unique_ptr<PresentationConverterIF> createPresentationConverter()
{
    const QString assets = applicationAssetFolder();
    // The ".." is resolved by cleanPath: with assets at "/opt/app/assets" the program is
    // "/opt/app/" followed by kWorkerProgramName.
    const QString program =
        QDir::cleanPath(QDir(assets).absoluteFilePath(QStringLiteral("../%1").arg(kWorkerProgramName)));
    return std::make_unique<WorkerPresentationConverter>(program, assets, defaultWorkerLimits());
}

} // namespace Twx2Convert
