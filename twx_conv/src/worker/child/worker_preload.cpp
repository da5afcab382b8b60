#include "worker/child/worker_preload.h"

#include "common/core_count.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimeZone>

#include <ctime>
#include <malloc.h>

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
    // The cores, and glibc's bound on the allocator's arenas, which it would otherwise count them
    // for when the threads first pass eight arenas: its default, eight per core.
    ::mallopt(M_ARENA_MAX, static_cast<int>(8 * coreCount()));
}
