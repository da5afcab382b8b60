#include "worker/child/worker_preload.h"

#include "common/core_count.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimeZone>

#include <ctime>

void loadBeforeShutIn()
{
    // A reader made for each format Qt knows: listing them scans the plugins, and a reader loads
    // the plugin of its format.
    QByteArray nothing;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer read(&nothing);
        read.open(QIODevice::ReadOnly);
        QImageReader reader(&read, format);
        reader.setDecideFormatFromContent(false);
        reader.canRead();
    }
    // The zone TZ names (set as the worker started), kept while TZ stays as it is. The script
    // engine's start reads it as well, which this does not lean on.
    ::tzset();
    QTimeZone::systemTimeZone();
    // The cores, which the thread pools are sized by.
    coreCount();
}
