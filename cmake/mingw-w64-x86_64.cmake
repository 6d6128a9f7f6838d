# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model):
#   cmake -S . -B build-mingw --toolchain cmake/mingw-w64-x86_64.cmake
# The dependencies come from scripts/build-deps-mingw.sh; their prefix is
# SSTKEZ_DEPS_PREFIX (default: .deps-mingw/prefix in the source tree).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SSTKEZ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SSTKEZ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SSTKEZ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SSTKEZ_MINGW_TRIPLET}-windres)

if(NOT SSTKEZ_DEPS_PREFIX)
  if(DEFINED ENV{SSTKEZ_DEPS_PREFIX})
    set(SSTKEZ_DEPS_PREFIX "$ENV{SSTKEZ_DEPS_PREFIX}")
  else()
    get_filename_component(SSTKEZ_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../.deps-mingw/prefix"
                           ABSOLUTE)
  endif()
endif()
set(SSTKEZ_DEPS_PREFIX "${SSTKEZ_DEPS_PREFIX}" CACHE PATH "Prefix of the MinGW dependencies")
# try_compile projects see the toolchain file again: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SSTKEZ_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${SSTKEZ_MINGW_TRIPLET} "${SSTKEZ_DEPS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: one executable file per program, no DLLs beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# libstdc++, libgcc and winpthread linked in: the executables need only the
# DLLs that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
