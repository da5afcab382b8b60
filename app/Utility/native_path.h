#pragma once

#include <QString>

// A folder and a name joined with the platform's own separator, and every separator of the
// folder written the same way, so that one folder has one spelling ("C:\Users\u\20260101"
// on Windows, never "C:\Users\u/20260101").
QString joinNativePath(const QString& folder, const QString& name);
