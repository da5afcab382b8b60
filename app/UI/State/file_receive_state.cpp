/*
 * Formats a FileReceiveState for log lines in the form FileReceiveState.<case>().
 */
#include "UI/State/file_receive_state.h"

std::string toString(FileReceiveState state)
{
    // Starts empty, so a value outside the listed cases gives FileReceiveState.() rather than an
    // unset pointer.
    const char* name = "";
    switch (state) {
    case FileReceiveState::polling: name = "polling"; break;
    case FileReceiveState::pollingEnd: name = "pollingEnd"; break;
    case FileReceiveState::pollingStop: name = "pollingStop"; break;
    case FileReceiveState::fileReceiving: name = "fileReceiving"; break;
    case FileReceiveState::fileSaving: name = "fileSaving"; break;
    case FileReceiveState::fileSaveComplete: name = "fileSaveComplete"; break;
    case FileReceiveState::fileSaveFailed: name = "fileSaveFailed"; break;
    case FileReceiveState::storageFull: name = "storageFull"; break;
    case FileReceiveState::pptxConverting: name = "pptxConverting"; break;
    // Printed as pptxConvertcomplete, with a lowercase c, following the enum name.
    case FileReceiveState::pptxConvertcomplete: name = "pptxConvertcomplete"; break;
    case FileReceiveState::pptxConvertFailed: name = "pptxConvertFailed"; break;
    }
    return std::string("FileReceiveState.") + name + "()";
}
