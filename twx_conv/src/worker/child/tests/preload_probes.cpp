#include "worker/child/tests/preload_probes.h"

#include "common/address_sanitizer.h"
#include "worker/child/worker_allocator.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <latch>
#include <malloc.h>
#include <thread>
#include <vector>

int glibcZoneKept(long offset)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local.tm_gmtoff == offset ? 0 : ERANGE;
}

int qtZoneKept(long offset)
{
    return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()) == offset ? 0 : ERANGE;
}

int pictureFormatsKept(const std::string& formats)
{
    const QList<QByteArray> listed = QImageReader::supportedImageFormats();
    if (listed.join(' ').toStdString() != formats)
        return ERANGE;
    QByteArray bytes("not a picture");
    for (const QByteArray& format : listed) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device, format);
        reader.setDecideFormatFromContent(false);
        // A handler made answers whether it can read the bytes; none made is an unsupported format.
        reader.canRead();
        if (reader.error() == QImageReader::UnsupportedFormatError)
            return ENOENT;
    }
    return 0;
}

namespace {

// The arenas glibc's allocator has made so far.
int arenas()
{
    char* text = nullptr;
    std::size_t size = 0;
    FILE* const stream = ::open_memstream(&text, &size);
    if (!stream)
        return -1;
    ::malloc_info(0, stream);
    std::fclose(stream);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++count;
    std::free(text);
    return count;
}

} // namespace

int arenasAtTheWorkersBound()
{
    // The sanitizer's allocator stands in for glibc's.
    if (underAddressSanitizer())
        return 0;
    constexpr int kThreads = 16;
    // A thread takes an arena of its own at its first allocation while the bound lets glibc make
    // one, else shares one; all hold theirs until counted.
    std::vector<void*> held(kThreads);
    std::latch allocated(kThreads);
    std::latch counted(1);
    std::vector<std::thread> threads;
    for (int at = 0; at < kThreads; ++at) {
        threads.emplace_back([&, at] {
            held[at] = std::malloc(64);
            allocated.count_down();
            counted.wait();
        });
    }
    allocated.wait();
    const int made = arenas();
    counted.count_down();
    for (std::thread& thread : threads)
        thread.join();
    for (void* bytes : held)
        std::free(bytes);
    return made == kWorkerArenas ? 0 : ERANGE;
}
