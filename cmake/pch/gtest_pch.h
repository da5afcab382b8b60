// Precompiled for the GoogleTest programs without Qt.
#pragma once

#include "standard_pch.h"

#include <gtest/gtest.h>
