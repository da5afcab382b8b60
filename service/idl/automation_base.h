#pragma once

// The declarations that automation_base.idl stands in for.
#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
