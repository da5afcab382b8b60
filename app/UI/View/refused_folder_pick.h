#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

// Tells that the folder picked for saving cannot be used; the error shows only while the page
// that asked for the folder does.
QCoro::Task<> showRefusedFolderPick(QPointer<QWidget> page);
