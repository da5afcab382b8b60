// Child process of the benchmark: converts one input file and prints
// "<milliseconds of the conversion> <bytes written>". Usage: generate <asset folder> <model.json> [out.pptx]
#include "presentation_conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // Created before anything else, since QCoro::waitFor below runs a Qt event loop that needs an
    // application object.
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <asset folder> <model.json> [out.pptx]\n", argv[0]);
        // Exit code 2 marks a usage error, set apart from 1 for a failed conversion.
        return 2;
    }
    auto conversion = makeGeneratorConversion(QString::fromLocal8Bit(argv[1]));

    int exitCode = 0;
    auto run = [&]() -> QCoro::Task<> {
        try {
            // prepare() is awaited before the timer starts, and the input is read before it too,
            // so only convert() is timed.
            co_await conversion->prepare();
            QFile input(QString::fromLocal8Bit(argv[2]));
            if (!input.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the input");
            QString text = QString::fromUtf8(input.readAll());
            input.close();

            QElapsedTimer timer;
            timer.start();
            auto converting = conversion->convert(std::move(text));
            const QByteArray pptx = co_await converting;
            const qint64 elapsed = timer.elapsed();

            // The output path is optional; if it cannot be opened, nothing is written and the
            // timing is still printed.
            if (argc > 3) {
                QFile output(QString::fromLocal8Bit(argv[3]));
                if (output.open(QIODevice::WriteOnly))
                    output.write(pptx);
            }
            // For example, "153 48213" means 153 ms and 48,213 bytes.
            std::printf("%lld %lld\n", static_cast<long long>(elapsed), static_cast<long long>(pptx.size()));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "conversion failed: %s\n", error.what());
            exitCode = 1;
        }
    };
    // waitFor blocks until the task ends, so the lambda's references to argc, argv, conversion and
    // exitCode stay valid throughout.
    QCoro::waitFor(run());
    return exitCode;
}
