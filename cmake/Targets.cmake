# One shared library per deliverable. Sources are every .cpp below the library's folder, so adding a
# class is adding its two files. Includes are rooted at the repository root.
set(QVK_DELIVERABLES "")

# Sources that compile alone where their library is built in batches: their file-local helpers share names
# with a batch neighbour's. Paths are relative to the repository root.
set(QVK_UNITY_ALONE
    app/editor/UIVirtualKeyboardPanel.cpp # MakeIcon, Preferences
    app/generator/UIDrawingGeneratorPanel.cpp # MakeIcon
    orvapp/graphics/SGpuGraphics_Strokes.cpp # kRectIndicesAA
)

# Builds TARGET from batches of its SOURCES (one translation unit per batch), so that the headers every file
# includes are parsed, and their inline code generated, once per batch. Helpers in the files' anonymous
# namespaces and static functions share a batch, so their names must differ from file to file. A file that
# includes Xlib (or SDL's window-manager header, or EGL, which brings Xlib in) compiles alone: Xlib's macros
# (None, Bool, Status, ...) would break the files after it.
function(qvk_unity_batches TARGET ENABLED BATCH)
    if(NOT ENABLED)
        return()
    endif()
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BATCH})
    foreach(source ${ARGN})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        file(STRINGS ${source} x11_includes REGEX "#include [<\"](X11/|EGL/|SDL2/SDL_syswm\\.h|.*XdndTestSource\\.h)")
        if(x11_includes OR relative IN_LIST QVK_UNITY_ALONE)
            set_source_files_properties(${source} TARGET_DIRECTORY ${TARGET} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A type in a file's anonymous namespace is no header type leaking out, as GCC takes it to be once
        # the file is included into a batch.
        target_compile_options(${TARGET} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
endfunction()

function(qvk_add_library NAME)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PUBLIC_LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${NAME}/*.cpp ${CMAKE_SOURCE_DIR}/${NAME}/*.c)
    if(NOT sources)
        return()
    endif()
    add_library(${NAME} SHARED ${sources})
    qvk_unity_batches(${NAME} "${QVK_LIBRARY_UNITY}" ${QVK_LIBRARY_UNITY_BATCH} ${sources})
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
    qvk_unity_batches(${NAME}_tests "${QVK_TEST_UNITY}" ${QVK_TEST_UNITY_BATCH} ${sources} ${support})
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
