// Precompiled for the application's test programs: the application's headers, GoogleTest and
// QTest.
#pragma once

#include "app_pch.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
