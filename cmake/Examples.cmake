# The example projects the program ships. qvk_write_examples (linked to the engine) writes the project's own
# public-domain tunes as .qvp files into the build tree; qvk_pack_examples packs them, scrambled with
# QVK_EXAMPLES_KEY, into bin/resources/examples.pkg. The key is obfuscation, not protection: it only has to
# be the same in the packer and the program, which both take it from the generated ExamplesKey.h.
set(QVK_EXAMPLES_KEY "Quavertonwick/examples:paper-strip-tunes;scrambled-for-obfuscation-only.not-a-secret~2026"
    CACHE STRING "The examples package's scrambling key: 89 printable ASCII characters (obfuscation only)")
string(LENGTH "${QVK_EXAMPLES_KEY}" key_length)
if(NOT key_length EQUAL 89 OR NOT QVK_EXAMPLES_KEY MATCHES "^[ -~]+$" OR QVK_EXAMPLES_KEY MATCHES "[\"\\\\]")
    message(FATAL_ERROR "QVK_EXAMPLES_KEY must be 89 printable ASCII characters without quotes or backslashes")
endif()
configure_file(${CMAKE_SOURCE_DIR}/app/services/ExamplesKey.h.in ${CMAKE_BINARY_DIR}/generated/app/services/ExamplesKey.h
               @ONLY)

function(qvk_add_examples)
    if(NOT TARGET app OR NOT TARGET qvkeditor)
        return()
    endif()
    add_executable(qvk_write_examples ${CMAKE_SOURCE_DIR}/tools/examples/WriteExamples.cpp)
    target_link_libraries(qvk_write_examples PRIVATE qvkeditor)
    add_executable(qvk_pack_examples ${CMAKE_SOURCE_DIR}/tools/examples/PackExamples.cpp
                                     ${CMAKE_SOURCE_DIR}/app/services/ExamplesPackage.cpp)
    target_include_directories(qvk_pack_examples PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

    set(folder ${CMAKE_BINARY_DIR}/examples)
    set(list ${folder}/examples.list)
    set(package ${CMAKE_BINARY_DIR}/bin/resources/examples.pkg)
    # The tools run once per build; leaks at their exit are of no interest.
    add_custom_command(OUTPUT ${list}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qvk_write_examples>
                               ${folder}
                       DEPENDS qvk_write_examples
                       COMMENT "Writing the example projects"
                       VERBATIM)
    add_custom_command(OUTPUT ${package}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/resources
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qvk_pack_examples>
                               ${folder} ${package}
                       DEPENDS qvk_pack_examples ${list}
                       COMMENT "Packing resources/examples.pkg"
                       VERBATIM)
    add_custom_target(qvk_examples ALL DEPENDS ${package})
    # Beside the program, so in the installer's archive too (see qvk_copy_resources).
    set_property(GLOBAL APPEND PROPERTY QVK_RUNTIME_FILES resources/examples.pkg)
    set_property(GLOBAL APPEND PROPERTY QVK_RUNTIME_TARGETS qvk_examples)
    add_dependencies(Quavertonwick qvk_examples)
endfunction()
