#pragma once

#include "twx_conv/presentation_converter_if.h"
#include "worker/parent/file_spool.h"
#include "worker/protocol/worker_frames.h"
#include "worker/parent/worker_limits.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WorkerProcess;
template <typename T>
class ThreadAnswer;

// The converter run in a worker program of its own, under the kernel's memory and CPU limits
// and the parent's resident bound, CPU budgets and wall-time limits (WorkerLimits): each wait
// (the start, a file, a kept file given again, a conversion and each of its retries) has a CPU
// budget of its own, never less for what the waits before it used. The parent keeps the bytes of
// the files accepted so far, in a temporary file rather than its memory, which the worker reads
// them from (through a descriptor that cannot write it): a worker that dies or is ended on a
// file refuses that file alone, with its name and the reason, and a fresh worker is given the
// kept files again, one at a time. A conversion that fails is made again without the files that
// cause it, its retries within a budget of their own, and its result names them with every other
// file left out, a lone file too. Closing ends the worker
// at once (SIGKILL and its reap); the caller's thread waits for nothing else.
class WorkerPresentationConverter : public PresentationConverterIF {
public:
    WorkerPresentationConverter(QString program, QString assetFolder, WorkerLimits limits);
    ~WorkerPresentationConverter() override;

    // Starts the worker and waits until its library is up (long before the files arrive, in a
    // receive); files and conversions asked for meanwhile wait for it. A worker that does not
    // come up is not an error here: the first file tries again and is refused by name. The file
    // bound (param.maxFiles) goes to this worker and to each that replaces it.
    QCoro::Task<PresentationResult> init(PresentationParam param) override;
    QCoro::Task<PresentationResult> parseTwx2FileFromBytes(PresentationParam param) override;
    QCoro::Task<PresentationResult> convert(PresentationParam param) override;

    // The worker running now, 0 when there is none.
    qint64 workerPid() const;
    // The largest peak resident memory of this converter's workers so far, in KiB.
    qint64 peakWorkerResidentKiB();

private:
    struct KeptFile {
        std::string name;
        std::optional<FileSpool::Place> spooled; // where its bytes wait
        QByteArray bytes;                        // its bytes, when the spool could not take them
        std::uint64_t charged = 0;               // what writing its pages is charged
        std::int64_t size() const { return spooled ? static_cast<std::int64_t>(spooled->size) : bytes.size(); }
    };
    struct Conversion {
        std::optional<QByteArray> presentation;
        WorkerFrames::Failure failure;
    };
    // What a search for the files that fail a conversion may use and has used.
    struct SearchSpend {
        std::chrono::milliseconds budget{0};
        std::chrono::milliseconds ended{0}; // by its workers that are gone
        bool cut = false;                   // the last wait's budget was cut to what is left
        bool over = false;                  // a wait so cut ended its worker
    };
    // A search may use this many times the CPU budget of the conversion that failed.
    static constexpr int kSearchBudgets = 4;

    // Where the worker is on its way up: settle moves it on, and a failure leaves it `none` or
    // `starting`. A file or a conversion is handed only to a worker that is ready.
    enum class State {
        none,     // no worker: the next wait starts one
        loading,  // a worker loads its library, and nothing waits for it yet
        starting, // a wait is on the worker's start (init's, or the operation's that came first)
        taking,   // the worker is up and takes the kept files again
        ready,    // the worker holds every kept file, and may be handed a new one or the conversion
    };

    // A fresh worker; settle gives it the kept files.
    void startWorker();
    // Gives a kept file to the worker; false when its bytes cannot be read back.
    bool give(const KeptFile& file);
    KeptFile keep(std::string name, QByteArray bytes);
    // init waits for the worker's start and the kept files taken.
    bool starting() const;
    // Returns once the start that init waits for is over.
    QCoro::Task<> afterStart();
    // Ends the worker after a failure.
    void dropWorker();
    // Waits until the worker is up and has taken the kept files again; a kept file that it
    // refuses or dies on is left out.
    QCoro::Task<> settle();
    // The CPU budget of reading a file of `bytes`.
    std::chrono::milliseconds fileCpu(std::int64_t bytes) const;
    QCoro::Task<Conversion> convertKept();
    // The files, given to a fresh worker, converted; a file it does not take is left out.
    QCoro::Task<Conversion> convertAfresh(std::vector<KeptFile> files);
    // Leaves out the files that fail the kept files' conversion, and converts the rest, lightest
    // first by their charges: without the heaviest; else the most of the lightest that convert
    // together, found by halving, and the next one alone: one that fails alone is left out and
    // the rest tried again, one that converts alone is left out with the heavier ones. A file that
    // fails alone is left out also when it is the only one; with every file left out the
    // presentation is one of nothing. Within kSearchBudgets times the conversion's CPU budget,
    // counted over every wait of its workers; once that is spent, the files that did not convert
    // yet are left out, the heaviest. Throws, the files as they were, when no worker starts.
    QCoro::Task<Conversion> convertWithoutCause(Conversion failed);
    // The CPU budget of a conversion of the files.
    std::chrono::milliseconds conversionCpu(const std::vector<KeptFile>& files) const;
    // While a search runs: what its workers used so far, as their watchdogs saw it, and a wait's
    // budget cut to what the search has left.
    std::chrono::milliseconds searchSpent();
    std::chrono::milliseconds withinSearch(std::chrono::milliseconds budget);
    // After a wait of a search ended its worker: whether the search's budget is spent.
    bool searchOver();
    // Names a file in the next conversion's result, once.
    void leaveOut(const std::string& name, const std::string& reason);
    // Leaves out the kept file handed last to a worker that was ended for a bound while idle:
    // its content is what went wrong (a refused file is named already).
    void leaveOutHeld();
    // Leaves out the kept file that the worker is to take next.
    void leaveOutKept(const std::string& reason);
    bool isLeftOut(const std::string& name) const;

    const QString _program;
    const QString _assets;
    const WorkerLimits _limits;
    FileSpool _spool;
    std::vector<KeptFile> _kept;
    // Files left out since the last conversion's result.
    std::vector<LeftOutFile> _leftOut;
    std::unique_ptr<WorkerProcess> _worker;
    State _state = State::none;
    std::size_t _taken = 0;           // kept files the worker holds
    std::optional<std::string> _held; // the name of the file handed to the worker last
    int _filesHanded = 0;
    std::optional<int> _maxFiles; // as init was told, for each worker
    qint64 _peakKiB = 0;
    QObject _context;
    std::vector<std::shared_ptr<ThreadAnswer<bool>>> _waitingForStart;
    std::optional<SearchSpend> _search; // while a search runs
};
