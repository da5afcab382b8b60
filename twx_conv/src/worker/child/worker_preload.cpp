#include "worker/child/worker_preload.h"

#include "common/core_count.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTimeZone>

#include <ctime>
#include <malloc.h>

void loadBeforeShutIn()
{
    // A PNG written and read again, then a handler asked for each format Qt knows: the first
    // handler asked for scans the plugins and loads the one it takes.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(0);
    QByteArray png;
    QBuffer written(&png);
    written.open(QIODevice::WriteOnly);
    pixel.save(&written, "PNG");
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer read(&png);
        read.open(QIODevice::ReadOnly);
        QImageReader reader(&read, format);
        reader.setDecideFormatFromContent(false);
        reader.canRead();
    }
    // The zone TZ names (set as the worker started), kept while TZ stays as it is.
    ::tzset();
    QTimeZone::systemTimeZone();
    // The cores, and glibc's bound on the allocator's arenas, which it would otherwise count them
    // for when the threads first pass eight arenas: its default, eight per core.
    ::mallopt(M_ARENA_MAX, static_cast<int>(8 * coreCount()));
}
