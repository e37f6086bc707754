# Cross build for 64-bit ARM Linux (Raspberry Pi OS 64-bit, Android's native programs)
# with Debian's g++-aarch64-linux-gnu:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Every program is linked statically, so the one `quorvel` runs on any aarch64 Linux
# kernel, whatever C library the system has, Android's included. The tests run under
# qemu-user (Debian's qemu-user) when it is installed, and GoogleTest is built from
# the sources Debian's googletest package ships.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUORVEL_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUORVEL_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_CROSS_PREFIX}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUORVEL_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(QUORVEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU})
endif()
if(EXISTS /usr/src/googletest/CMakeLists.txt)
    set(QUORVEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
endif()
