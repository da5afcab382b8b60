/*
 * canLaunchUrl accepts any valid URL, but a local file URL only when it names an existing regular
 * file.
 */
#include "Model/Driver/desktop_url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>

QCoro::Task<bool> DesktopUrlLauncher::canLaunchUrl(QUrl url)
{
    co_return url.isValid() && (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isFile());
}

QCoro::Task<bool> DesktopUrlLauncher::launchUrl(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
