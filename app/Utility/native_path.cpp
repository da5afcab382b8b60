/*
 * QDir joins with a slash; toNativeSeparators then rewrites every separator.
 */
#include "Utility/native_path.h"

#include <QDir>

QString joinNativePath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}
