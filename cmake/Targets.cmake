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

# One GoogleTest executable per library, from tests/<library>/*.cpp.
function(qvk_add_tests NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${NAME}/*.cpp)
    if(NOT sources OR NOT TARGET ${NAME})
        return()
    endif()
    add_executable(${NAME}_tests ${sources})
    target_link_libraries(${NAME}_tests PRIVATE ${NAME} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${NAME}_tests PRIVATE QVK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${NAME}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
                         # One value per property: test discovery splits a list value at its semicolons.
                         ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()

macro(qvk_report_deliverables)
    message(STATUS "Deliverables built: ${QVK_DELIVERABLES}")
endmacro()
