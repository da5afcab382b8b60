// The standard library headers that nearly every file includes; the start of every precompiled
// header (cmake/build_cost.cmake).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
