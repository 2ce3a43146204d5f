# Lays the run-time data out beside the built program, which finds it from its own folder:
#   resources/config.ini  -> ${CMAKE_BINARY_DIR}/bin/config.ini
#   resources/presets/    -> ${CMAKE_BINARY_DIR}/bin/presets/
#   resources/soundfonts/ -> ${CMAKE_BINARY_DIR}/bin/soundfonts/
#   resources/<the rest>  -> ${CMAKE_BINARY_DIR}/bin/resources/<the rest>
#   Debian's TimGM6mb.sf2 -> ${CMAKE_BINARY_DIR}/bin/soundfonts/GMBank.sf2
# resources/embedded/ holds the sources of the pictures compiled into the engine library and is not copied.
# Files are copied at build time and again whenever they change. Every file laid out beside the program is
# named (relative to bin/) in the global property QVK_RUNTIME_FILES, and the target that lays it out in
# QVK_RUNTIME_TARGETS: the installer's archive is packed from that list.
function(qvk_copy_resources)
    set(source_dir ${CMAKE_SOURCE_DIR}/resources)
    set(target_dir ${CMAKE_BINARY_DIR}/bin)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*)
    set(outputs "")
    foreach(file ${files})
        if(file MATCHES "^embedded/")
            continue()
        endif()
        if(file STREQUAL "config.ini")
            set(output ${target_dir}/config.ini)
        elseif(file MATCHES "^presets/" OR file MATCHES "^soundfonts/")
            set(output ${target_dir}/${file})
        else()
            set(output ${target_dir}/resources/${file})
        endif()
        add_custom_command(OUTPUT ${output}
                           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source_dir}/${file} ${output}
                           DEPENDS ${source_dir}/${file}
                           COMMENT "Copying resources/${file}"
                           VERBATIM)
        list(APPEND outputs ${output})
        file(RELATIVE_PATH laid_out ${target_dir} ${output})
        set_property(GLOBAL APPEND PROPERTY QVK_RUNTIME_FILES ${laid_out})
    endforeach()
    # The General MIDI bank the program ships is Debian's TimGM6mb (package timgm6mb-soundfont).
    set(gm_bank /usr/share/sounds/sf2/TimGM6mb.sf2)
    if(EXISTS ${gm_bank})
        set(output ${target_dir}/soundfonts/GMBank.sf2)
        add_custom_command(OUTPUT ${output}
                           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${gm_bank} ${output}
                           DEPENDS ${gm_bank}
                           COMMENT "Copying the General MIDI sound font"
                           VERBATIM)
        list(APPEND outputs ${output})
        set_property(GLOBAL APPEND PROPERTY QVK_RUNTIME_FILES soundfonts/GMBank.sf2)
    else()
        message(WARNING "${gm_bank} is missing (package timgm6mb-soundfont): the program will have no sound font")
    endif()
    add_custom_target(qvk_resources ALL DEPENDS ${outputs})
    set_property(GLOBAL APPEND PROPERTY QVK_RUNTIME_TARGETS qvk_resources)
endfunction()
