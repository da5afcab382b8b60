#pragma once

#include <cstdint>

// USB ids of the maker's devices.
namespace maker_ids {

inline constexpr uint16_t kVendorId = 0x2F3C;
inline constexpr uint16_t kTouchProductId = 0x0A21;
inline constexpr uint16_t kWombelProductId = 0x0A30;

} // namespace maker_ids
