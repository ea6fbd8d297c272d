# Cross build for 64-bit Windows with Debian's mingw-w64, in its posix thread model (the one
# whose C++ library has std::thread and std::mutex). Everything, the C++ runtime and winpthread
# included, is linked statically, so an .exe runs on its own, under Windows or wine, with no DLL
# beside it. Tests run under wine.
#
#   cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DCONTOUR_BUILD_APP=OFF -DCONTOUR_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CONTOUR_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CONTOUR_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CONTOUR_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${CONTOUR_MINGW_TARGET}-windres)

# Headers and libraries come from the target's tree only; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CONTOUR_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(CONTOUR_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CONTOUR_WINE})
