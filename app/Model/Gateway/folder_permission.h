/*
 * Declares the folder check that lists, writes and deletes a probe file, logging each outcome.
 */
#pragma once

#include "Model/GatewayInterface/folder_permission_if.h"
#include "Utility/logger.h"

class FolderPermission final : public FolderPermissionIF {
public:
    explicit FolderPermission(Logger logger);

    bool checkFolderAccess(const QString& path) override;

private:
    Logger _logger;
};
