/*
 * Joins both paths to dataFolder, so "data" and "assets" give "data/assets" and "data/app.so".
 */
#include "engine_project.h"

EngineProject BuildProject(const std::string& dataFolder, const std::string& assetFolderName,
                           std::vector<std::string> arguments)
{
    return {dataFolder + "/" + assetFolderName, dataFolder + "/app.so", std::move(arguments)};
}
