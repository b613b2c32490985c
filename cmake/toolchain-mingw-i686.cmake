# Cross-compiling for 32-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(pw_mingw_triplet i686-w64-mingw32)
# Windows XP (5.1) refuses an exe that asks for a later subsystem version.
set(pw_mingw_link_flags
    "-Wl,--major-subsystem-version,5,--minor-subsystem-version,1,--major-os-version,5,--minor-os-version,1")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
