# Shared part of the mingw-w64 toolchains; the including file sets pw_mingw_triplet.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model by default: its libstdc++ has std::mutex and std::thread,
# which GoogleTest needs (GCC 12's win32 model has neither). Its winpthreads, linked
# in statically, calls GetTickCount64, so the exe needs Windows Vista or later. The
# program alone (PW_TESTS=OFF) also builds with PW_MINGW_THREADS=win32, for an exe
# that Windows XP can start.
set(PW_MINGW_THREADS posix CACHE STRING "mingw-w64 thread model: posix or win32")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PW_MINGW_THREADS)
set(CMAKE_C_COMPILER ${pw_mingw_triplet}-gcc-${PW_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${pw_mingw_triplet}-g++-${PW_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${pw_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${pw_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beside the exe: the C++ runtime, libgcc and winpthreads go into it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the test programs under Wine.
find_program(PW_WINE wine)
if(PW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PW_WINE})
endif()
