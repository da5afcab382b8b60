#pragma once

#include <string>
#include <vector>

// What the engine is created from. Paths are relative to the executable's folder.
struct EngineProject {
    std::string assetsPath;
    std::string appLibraryPath;
    // The process arguments after the program path, UTF-8.
    std::vector<std::string> arguments;
};

// The project of the application library below dataFolder: the asset folder and
// "app.so" in it.
EngineProject BuildProject(const std::string& dataFolder, const std::string& assetFolderName,
                           std::vector<std::string> arguments);
