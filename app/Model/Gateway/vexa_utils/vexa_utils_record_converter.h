#pragma once

#include "Entity/connection_param.h"
#include "Entity/pj_param.h"
#include "krv_engn/vexa_utils_native.h"

#include <memory>

// Copies a found projector out of the engine's record. Throws std::out_of_range
// when pjStatus, securityType or otherAppInfo is outside its enumeration.
PjInfoPtr pjInfoFromNative(const NativePjInfo& native);

// Zero-filled records for one engine call.
std::unique_ptr<NativePjInfo> nativePjInfoFrom(const PjInfo& pjInfo);
std::unique_ptr<NativeConnectInfo> nativeConnectInfoFrom(const ConnectInfo& info);
// Always easy mode, whatever the record says.
std::unique_ptr<NativeConnectPreSearchInfo> nativeConnectPreSearchInfoFrom(const ConnectPreSearchInfo& info);
