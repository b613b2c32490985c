// The system's handle of an open file or device, in one integer type for every host:
// a file descriptor on POSIX, a HANDLE's value on Windows.
#pragma once

#include <cstdint>

namespace pw {

using NativeHandle = std::intptr_t;

// No handle: -1 is both an invalid descriptor and INVALID_HANDLE_VALUE.
inline constexpr NativeHandle kNoHandle = -1;

}  // namespace pw
