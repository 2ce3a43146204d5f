# Runs inside ctest (included from the CTest file of one test program): registers the program's tests, one
# CTest entry per GoogleTest suite, run as `program --gtest_filter=Suite.*`. Every test program pays its
# start-up once per suite rather than once per test, and a failing test still names itself in the output
# (--output-on-failure). `ctest -R Suite` picks a suite; with QVK_TEST_EACH set in the environment the
# entries are single tests instead (`QVK_TEST_EACH=1 ctest -R '^Suite\.Test$'`), each in its own process.
#
# Set by the including file: QVK_TEST_PROGRAM (path), QVK_TEST_NAME (target), QVK_TEST_LIST (cache of the
# program's test list), QVK_TEST_LABEL, QVK_TEST_ENVIRONMENT (list), QVK_TEST_TIMEOUT (seconds per suite),
# QVK_TEST_WORKING_DIRECTORY.

if(NOT EXISTS "${QVK_TEST_PROGRAM}")
    add_test("${QVK_TEST_NAME}_NOT_BUILT" "${QVK_TEST_NAME}_NOT_BUILT")
    return()
endif()

# The list is read again only when the program was rebuilt.
if(NOT EXISTS "${QVK_TEST_LIST}" OR "${QVK_TEST_PROGRAM}" IS_NEWER_THAN "${QVK_TEST_LIST}")
    execute_process(COMMAND "${QVK_TEST_PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${QVK_TEST_WORKING_DIRECTORY}"
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 300)
    if(NOT status EQUAL 0)
        add_test("${QVK_TEST_NAME}_NOT_LISTED" "${QVK_TEST_PROGRAM}" --gtest_list_tests)
        set_tests_properties("${QVK_TEST_NAME}_NOT_LISTED" PROPERTIES ENVIRONMENT "${QVK_TEST_ENVIRONMENT}")
        message(WARNING "${QVK_TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
        return()
    endif()
    file(WRITE "${QVK_TEST_LIST}" "${listing}")
endif()

file(READ "${QVK_TEST_LIST}" listing)
# Parameter notes ("  # GetParam() = ...") may hold any character, semicolons included: dropped first.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(each_test FALSE)
if(NOT "$ENV{QVK_TEST_EACH}" STREQUAL "" AND NOT "$ENV{QVK_TEST_EACH}" STREQUAL "0")
    set(each_test TRUE)
endif()

set(suite "")
set(entries "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        if(NOT each_test AND NOT suite MATCHES "^DISABLED_")
            list(APPEND entries "${suite}")
            set(filter_${suite} "${suite}.*")
        endif()
    elseif(each_test AND line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
        set(test "${CMAKE_MATCH_1}")
        if(NOT suite MATCHES "^DISABLED_" AND NOT test MATCHES "^DISABLED_")
            list(APPEND entries "${suite}.${test}")
            set(filter_${suite}.${test} "${suite}.${test}")
        endif()
    endif()
endforeach()

foreach(entry IN LISTS entries)
    add_test("${entry}" "${QVK_TEST_PROGRAM}" "--gtest_filter=${filter_${entry}}")
    set_tests_properties("${entry}" PROPERTIES
                         ENVIRONMENT "${QVK_TEST_ENVIRONMENT}"
                         LABELS "${QVK_TEST_LABEL}"
                         SKIP_RETURN_CODE 77
                         TIMEOUT ${QVK_TEST_TIMEOUT}
                         WORKING_DIRECTORY "${QVK_TEST_WORKING_DIRECTORY}")
endforeach()
