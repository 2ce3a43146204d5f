# One shared library per deliverable. Sources are every .cpp below the library's folder, so adding a
# class is adding its two files. Includes are rooted at the repository root.
set(QVK_DELIVERABLES "")

function(qvk_add_library NAME)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PUBLIC_LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${NAME}/*.cpp ${CMAKE_SOURCE_DIR}/${NAME}/*.c)
    if(NOT sources)
        return()
    endif()
    add_library(${NAME} SHARED ${sources})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    foreach(dep ${ARG_DEPENDS})
        if(TARGET ${dep})
            target_link_libraries(${NAME} PUBLIC ${dep})
        endif()
    endforeach()
    target_link_libraries(${NAME} PUBLIC Threads::Threads ${ARG_PUBLIC_LIBS})
    set(QVK_DELIVERABLES ${QVK_DELIVERABLES} ${NAME} PARENT_SCOPE)
endfunction()

# The tests' data folder lives in this one generated file (see tests/support/TestData.h).
set(QVK_TEST_DATA_SOURCE ${CMAKE_BINARY_DIR}/generated/TestDataDir.cpp)
file(CONFIGURE OUTPUT ${QVK_TEST_DATA_SOURCE} CONTENT
"#include \"tests/support/TestData.h\"\n\nconst char* QvkTest::DataDir() { return \"@CMAKE_SOURCE_DIR@/tests/data\"; }\n" @ONLY)

# One GoogleTest executable per library, from tests/<library>/*.cpp and the shared test main. CTest runs it
# once per test suite (see cmake/TestSuites.cmake, which lists the suites when ctest starts).
function(qvk_add_tests NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${NAME}/*.cpp)
    if(NOT sources OR NOT TARGET ${NAME})
        return()
    endif()
    # The X window probe needs the toolkit's windows, so only programs of libraries above orvcore get it.
    set(support ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    get_target_property(library_links ${NAME} LINK_LIBRARIES)
    if(NAME STREQUAL "orvapp" OR "orvapp" IN_LIST library_links)
        list(APPEND support ${CMAKE_SOURCE_DIR}/tests/support/XWindowProbe.cpp)
    endif()
    add_executable(${NAME}_tests ${sources} ${support} ${QVK_TEST_DATA_SOURCE})
    target_link_libraries(${NAME}_tests PRIVATE ${NAME} GTest::gtest GTest::gmock)
    if(QVK_TEST_UNITY)
        # Batches of test files compile as one translation unit each: gtest and the toolkit's headers are
        # parsed, and their inline code generated, once per batch instead of once per file. Helpers in the
        # files' anonymous namespaces share a batch, so their names must differ from file to file.
        set_target_properties(${NAME}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QVK_TEST_UNITY_BATCH})
        # Xlib's macros (None, Bool, Status, ...) would break the files after one that includes it.
        foreach(source ${sources} ${support})
            file(STRINGS ${source} x11_includes REGEX "#include [<\"](X11/|SDL2/SDL_syswm\\.h|.*XdndTestSource\\.h)")
            if(x11_includes)
                set_source_files_properties(${source} TARGET_DIRECTORY ${NAME}_tests PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A fixture in a file's anonymous namespace is no header type leaking out, as GCC takes it to be
            # once the file is included into a batch.
            target_compile_options(${NAME}_tests PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    # A test program at a fixed address: the dynamic loader then has no relocations of its own to apply, and
    # under the sanitizers those (type descriptors, globals' records) were most of a program's start-up.
    target_link_options(${NAME}_tests PRIVATE -no-pie)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_tests_include.cmake)
    # intercept_tls_get_addr=0: the leak check's thread scan read a dynamic TLS block that a GL driver's
    # thread had left behind with a bogus range and crashed the check ("Tracer caught signal 11") after every
    # test had passed. Without the interception dynamic TLS is not scanned; that could only add reports.
    # A suite is one process: its timeout covers all of its tests.
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(QVK_TEST_PROGRAM [==[$<TARGET_FILE:${NAME}_tests>]==])
set(QVK_TEST_NAME ${NAME}_tests)
set(QVK_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${NAME}_tests_list.txt]==])
set(QVK_TEST_LABEL ${NAME})
set(QVK_TEST_ENVIRONMENT [==[ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0]==] [==[LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp]==])
set(QVK_TEST_TIMEOUT 1200)
set(QVK_TEST_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

macro(qvk_report_deliverables)
    message(STATUS "Deliverables built: ${QVK_DELIVERABLES}")
endmacro()
