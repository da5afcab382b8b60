/*
 * Fetches the receive state notifier and the folder picture notifier from the service locator by
 * type.
 */
#include "UI/State/file_receive_providers.h"

#include "Utility/service_locator.h"

std::shared_ptr<FileReceiveStateNotifier> fileReceiveStateProvider()
{
    return ServiceLocator::instance().obtain<FileReceiveStateNotifier>();
}

std::shared_ptr<FolderImageStateController> folderImageStateProvider()
{
    return ServiceLocator::instance().obtain<FolderImageStateController>();
}
