# Compiler options shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
endif()

option(QVK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QVK_BUILD_TESTS "Build the GoogleTest suites" ON)
option(QVK_BUILD_BENCH "Build the benchmarks (they run by hand)" ON)
option(QVK_TEST_UNITY "Build the test programs from batches of test files (a third less CPU)" ON)
set(QVK_TEST_UNITY_BATCH 8 CACHE STRING "Test files per batch where QVK_TEST_UNITY is on")
option(QVK_LIBRARY_UNITY "Build the libraries from batches of source files (less CPU)" ON)
set(QVK_LIBRARY_UNITY_BATCH 8 CACHE STRING "Source files per batch where QVK_LIBRARY_UNITY is on")
option(QVK_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Everything lands in one folder so the program finds its libraries and run-time data beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN")

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 counts a member left out of a designated initializer as missing even where it has a default;
    # the looks passed as `{.color = ...}` rely on those defaults.
    add_compile_options(-Wno-missing-field-initializers)
endif()
if(QVK_SANITIZE)
    # GCC's "undefined" group leaves out float-to-int overflow; geometry from outside input can overflow a cast.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(QVK_FUZZ)
    # UBSan errors stop the fuzzer as they fail the test build; printed and passed over they are never reported.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
