#pragma once

#include "Model/Driver/qt_window_driver.h"

#include <QStringList>

#include <memory>

class SingleInstanceGuard;

// The process's one window, over the host's window frame table.
std::shared_ptr<QtWindowDriver> createAppWindow();

// Keeps this process the only instance of `name`; a later start brings the running window to
// the front once it is ready. Answers the guard, which serves later starts while it lives
// (the application object owns it), or null when another instance runs: the arguments went
// to it and this process ends.
SingleInstanceGuard* ensureSingleInstance(const QStringList& arguments, std::shared_ptr<WindowDriverIF> window,
                                          const QString& name = QStringLiteral("Zelvo Tavlo"));
