# Tests of the Windows build: GoogleTest built from the sources Debian's googletest
# package ships, and each test program run whole under Wine (one Wine start per
# program; listing the tests at build time would start Wine for every build).
set(PW_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${PW_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${PW_GTEST_SOURCE_DIR} (Debian: googletest)")
endif()
# GCC 12's win32 thread model has no std::mutex. GoogleTest locks with Windows' own
# calls there; its one use of std::mutex is replaced through its custom header.
if(PW_MINGW_THREAD_MODEL STREQUAL "win32")
  include_directories(BEFORE ${CMAKE_CURRENT_LIST_DIR}/gtest-win32-threads)
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${PW_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "wine not found: the Windows tests are built but cannot be run")
endif()

# Wine's own settings for every test: a prefix of this build's own (32-bit Windows for
# the i686 build, so a 64-bit call cannot pass by accident), no debug channels, no
# offer to install Mono or Gecko.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(pw_winearch win32)
else()
  set(pw_winearch win64)
endif()
set(PW_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(PW_WINE_ENVIRONMENT
  WINEPREFIX=${PW_WINEPREFIX} WINEARCH=${pw_winearch} WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=")

# The prefix is made (or brought up to date) once before the tests, not by the first
# tests racing each other; Wine's server is waited for at the end so none is left behind.
find_program(PW_WINEBOOT wineboot)
find_program(PW_WINESERVER wineserver)
if(PW_WINEBOOT AND PW_WINESERVER)
  add_test(NAME wine_prefix COMMAND env ${PW_WINE_ENVIRONMENT} ${PW_WINEBOOT} --init)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
  add_test(NAME wine_server_end COMMAND env ${PW_WINE_ENVIRONMENT} ${PW_WINESERVER} -w)
  set_tests_properties(wine_server_end PROPERTIES FIXTURES_CLEANUP wine)
endif()

# Runs the test program `target` under Wine as one test. GoogleTest's full output, not
# its brief one, so that every skipped test is named with its reason: ctest sees only
# the program. The target's PW_WINE_FILTER and PW_WINE_NOTE, when set (by
# pw_add_wine_console_test), leave tests out and say first why.
function(pw_add_wine_test target)
  set(filter "$<TARGET_PROPERTY:${target},PW_WINE_FILTER>")
  add_test(NAME ${target}
           COMMAND sh -c "if [ -n \"$1\" ]; then echo \"$1\"; fi; shift; exec \"$@\"" sh
                   "$<TARGET_PROPERTY:${target},PW_WINE_NOTE>"
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
                   "$<$<BOOL:${filter}>:--gtest_filter=${filter}>")
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${PW_WINE_ENVIRONMENT}"
    FIXTURES_REQUIRED wine
    TIMEOUT 300)
endfunction()

# Runs the tests of `target` that match `filter` under Wine on a pseudo-terminal of
# their own (cmake/run_in_pty.py), where Wine gives the program a console. Nothing is
# typed on it: a terminal that the test's input fed could send keys of its own. The
# program's plain test leaves them out, and says where they run.
function(pw_add_wine_console_test target filter)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(WARNING "python3 or wine not found: the console tests of ${target} do not run")
    return()
  endif()
  add_test(NAME ${target}.console
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/run_in_pty.py
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
                   --gtest_filter=${filter})
  set_target_properties(${target} PROPERTIES
    PW_WINE_FILTER "-${filter}"
    PW_WINE_NOTE "The tests ${filter} need a console of their own: they run in ${target}.console.")
  set_tests_properties(${target}.console PROPERTIES
    ENVIRONMENT "${PW_WINE_ENVIRONMENT};PW_REQUIRE_CONSOLE=1"
    FIXTURES_REQUIRED wine
    TIMEOUT 300)
endfunction()

# The programs' import tables: only the DLLs the README lists, and on 32-bit only what
# Windows XP SP3 exports (tests/windows/imports.py). Needs no Wine.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND CMAKE_OBJDUMP)
  set(pw_xp_check "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(pw_xp_check --xp)
  endif()
  add_test(NAME import_tables
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/imports.py
                   --objdump ${CMAKE_OBJDUMP} --readme ${PROJECT_SOURCE_DIR}/README.md
                   ${pw_xp_check} $<TARGET_FILE:panelwright> $<TARGET_FILE:pwview>)
else()
  message(WARNING "python3 or objdump not found: the programs' import tables are not checked")
endif()
