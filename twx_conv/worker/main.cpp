// The converter's worker program: reads, checks and converts whiteboard files for its parent,
// which started it with hard limits (see WorkerPresentationConverter).
#include "worker/child/worker_session.h"

int main(int argc, char** argv)
{
    return runConverterWorker(argc, argv, {});
}
