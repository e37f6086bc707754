# Cross build to WebAssembly with emscripten (Debian's emscripten, whose JavaScript
# tools need node's acorn, which Debian's node-acorn puts below /usr/share/nodejs):
#
#   cmake --preset web && cmake --build --preset web
#
# Two flavours: the threaded one runs the engine's threads as pthreads, which needs
# SharedArrayBuffer: under node, or in a page that is cross-origin isolated. Its tests
# run under node. The single-threaded one (QUORVEL_WEB_THREADS=OFF, which the threaded
# build makes beside itself) runs on any static host, its threads taking turns on one.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(QUORVEL_EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN_ROOT})
else()
    set(QUORVEL_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${QUORVEL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(QUORVEL_NODE_PATH /usr/share/nodejs CACHE PATH "Where node finds acorn for emscripten's tools")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QUORVEL_NODE_PATH})
option(QUORVEL_WEB_THREADS "Run the engine's threads as pthreads (SharedArrayBuffer)" ON)
if(QUORVEL_WEB_THREADS)
    set(CMAKE_CXX_FLAGS_INIT -pthread)
    set(CMAKE_EXE_LINKER_FLAGS_INIT -pthread)
endif()

if(EXISTS /usr/src/googletest/CMakeLists.txt)
    set(QUORVEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
endif()
