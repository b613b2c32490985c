# Shared part of the mingw-w64 toolchains; the including file sets pw_mingw_triplet.
set(CMAKE_SYSTEM_NAME Windows)

# GCC's win32 thread model: its runtime calls nothing Windows XP lacks. The posix
# model's winpthreads, linked into the exe, needs Vista's GetTickCount64. The program
# starts no thread of its own; GoogleTest is built for this model (wine-tests.cmake).
# (A name of its own: a build directory that cached the posix model before picks this up.)
set(PW_MINGW_THREAD_MODEL win32 CACHE STRING "mingw-w64 thread model: win32 (for Windows XP) or posix")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PW_MINGW_THREAD_MODEL)
set(CMAKE_C_COMPILER ${pw_mingw_triplet}-gcc-${PW_MINGW_THREAD_MODEL})
set(CMAKE_CXX_COMPILER ${pw_mingw_triplet}-g++-${PW_MINGW_THREAD_MODEL})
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
