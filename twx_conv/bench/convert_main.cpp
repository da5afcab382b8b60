// Child process of the benchmark: converts its inputs and prints
// "<milliseconds of the conversion> <bytes written> <peak resident KiB> <this process's peak KiB>
// <the workers' peak KiB> <longest event loop gap in ms>": the peak of this process and that of
// the converter's worker programs added, then each apart, and the longest this process's event
// loop went without turning while the presentation converted.
// Usage: convert <asset folder> model|twx2 <out.pptx or -> <input file>...
//   model: the script host alone on one model JSON file
//   twx2:  the whole converter on TWX2 files, in the given order; a file it refuses is left
//          out (named on the error output), as the receive run leaves it out
#include "presentation_conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>

namespace {

// The high-water mark of this process's resident memory (VmHWM), which exec started afresh.
long long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || (std::strcmp(argv[2], "model") != 0 && std::strcmp(argv[2], "twx2") != 0)) {
        std::fprintf(stderr, "usage: %s <asset folder> model|twx2 <out.pptx or -> <input file>...\n", argv[0]);
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    auto conversion =
        std::strcmp(argv[2], "model") == 0 ? makeGeneratorConversion(assets) : makeConverterConversion(assets);
    const QString outputPath = QString::fromLocal8Bit(argv[3]);

    int exitCode = 0;
    auto run = [&]() -> QCoro::Task<> {
        // A tick every 5 ms; the longest time between two ticks is how long the loop stalled.
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        QElapsedTimer timer;
        try {
            co_await conversion->prepare();
            QStringList inputs;
            for (int i = 4; i < argc; ++i)
                inputs.append(QString::fromLocal8Bit(argv[i]));

            timer.start();
            sinceTick.start();
            ticks.start();
            auto converting = conversion->convert(std::move(inputs));
            const QByteArray pptx = co_await converting;
            const qint64 elapsed = timer.elapsed();
            ticks.stop();
            longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

            if (outputPath != QLatin1String("-")) {
                QFile output(outputPath);
                if (!output.open(QIODevice::WriteOnly) || output.write(pptx) != pptx.size())
                    throw std::runtime_error("cannot write the presentation");
            }
            const long long parentKiB = peakResidentKiB();
            const long long workerKiB = conversion->workerPeakResidentKiB();
            std::printf("%lld %lld %lld %lld %lld %lld\n", static_cast<long long>(elapsed),
                        static_cast<long long>(pptx.size()), parentKiB + workerKiB, parentKiB, workerKiB,
                        static_cast<long long>(longestGapMs));
        } catch (const std::exception& error) {
            // A refused presentation's figures too, for the hostile classes.
            std::fprintf(stderr, "conversion failed after %lld ms (peak %lld + %lld KiB, loop gap %lld ms): %s\n",
                         static_cast<long long>(timer.isValid() ? timer.elapsed() : 0), peakResidentKiB(),
                         static_cast<long long>(conversion->workerPeakResidentKiB()),
                         static_cast<long long>(std::max(longestGapMs, sinceTick.isValid() ? sinceTick.elapsed() : 0)),
                         error.what());
            exitCode = 1;
        }
    };
    QCoro::waitFor(run());
    return exitCode;
}
