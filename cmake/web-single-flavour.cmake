# The single-threaded web flavour, built by the threaded one beside itself: the same
# sources on the same toolchain without pthreads, as a build of its own (objects made
# for threads do not link without shared memory). It puts its program in single/
# beside the threaded one's, which is where the page and the npm package look for it.
include(ExternalProject)
if(QUORVEL_WEB_PACKAGE_DIR)
    set(QUORVEL_WEB_SINGLE_DIR ${QUORVEL_WEB_PACKAGE_DIR}/single)
else()
    set(QUORVEL_WEB_SINGLE_DIR ${PROJECT_BINARY_DIR}/src/frontend/single)
endif()
ExternalProject_Add(quorvel_single
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/single
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DQUORVEL_WEB_THREADS=OFF
        -DQUORVEL_BUILD_TESTS=OFF
        -DQUORVEL_BUILD_BENCH=OFF
        -DQUORVEL_WEB_PACKAGE_DIR=${QUORVEL_WEB_SINGLE_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
