# Building for 64-bit Windows with Debian's mingw-w64 cross compiler (the
# POSIX threads variant), e.g.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows.cmake -DKELMORA_GMP=DIR
# where DIR holds GMP built for Windows (tools/windows-gmp makes it). The
# program is linked statically: it needs no DLL beyond those of every Windows.
# The tests run under wine, in a wine prefix of the build's own
# (build-windows/wine); tools/windows sets all this up.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMORA_GMP KELMORA_WINEPREFIX)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)  # GoogleTest, built for the tests, has C too
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# Libraries of the target only (the compiler's and GMP's); programs of the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${KELMORA_GMP})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the C++ and GCC run-time libraries, winpthread (which the POSIX
# variant would otherwise import as a DLL) and GMP.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")

# Programs run under wine, quietly, with a prefix of their own and no menu
# entries or file associations written into the home directory.
if(NOT KELMORA_WINEPREFIX)
  set(KELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${KELMORA_WINEPREFIX}
                                  WINEDLLOVERRIDES=winemenubuilder.exe=d wine)
