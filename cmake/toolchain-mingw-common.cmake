# Shared part of the mingw-w64 toolchains; the including file sets pw_mingw_triplet.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model: its libstdc++ has std::thread and std::mutex (the win32
# model's does not in GCC 12), and -static links its winpthreads into the exe.
set(CMAKE_C_COMPILER ${pw_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pw_mingw_triplet}-g++-posix)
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
