/*
 * Declares the steps of a whiteboard-file receive run and a notifier that holds the current step.
 * The notifier is a plain StateNotifier, so setState compares enum values, and publishing the
 * current step again notifies nobody. Its listeners receive only the new value. setState is
 * public, so any holder can publish directly, not only through the named operations.
 */
#pragma once

#include "UI/State/state_notifier.h"

#include <string>

enum class FileReceiveState {
    polling,
    pollingEnd,
    pollingStop,
    fileReceiving,
    fileSaving,
    fileSaveComplete,
    fileSaveFailed,
    storageFull,
    pptxConverting,
    pptxConvertcomplete,
    pptxConvertFailed,
};

// "FileReceiveState.<case>()"
std::string toString(FileReceiveState state);

// The observable step of the current receive run; pollingEnd until a run starts.
class FileReceiveStateNotifier : public StateNotifier<FileReceiveState> {
public:
    // Starts at pollingEnd, so a first pollingEnd() notifies nobody.
    FileReceiveStateNotifier() : StateNotifier(FileReceiveState::pollingEnd) {}

    void polling() { setState(FileReceiveState::polling); }
    void pollingEnd() { setState(FileReceiveState::pollingEnd); }
    void pollingStop() { setState(FileReceiveState::pollingStop); }
    void fileReceiving() { setState(FileReceiveState::fileReceiving); }
    void fileSaving() { setState(FileReceiveState::fileSaving); }
    void fileSaveComplete() { setState(FileReceiveState::fileSaveComplete); }
    void fileSaveFailed() { setState(FileReceiveState::fileSaveFailed); }
    void storageFull() { setState(FileReceiveState::storageFull); }
    void pptxConverting() { setState(FileReceiveState::pptxConverting); }
    // Publishes pptxConvertcomplete, the enum's own spelling.
    void pptxConvertComplete() { setState(FileReceiveState::pptxConvertcomplete); }
    void pptxConvertFailed() { setState(FileReceiveState::pptxConvertFailed); }
};
