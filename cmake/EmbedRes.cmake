# The engine library's embedded pictures: resources/embedded/make_images.py turns the PNG files beside it into
# the data file EmbedResData.cpp in the build tree (generated/qvkeditor/resource/), which is compiled into the
# library. The PNG files are the sources; the data file is never committed.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

if(TARGET qvkeditor)
    set(embed_dir ${CMAKE_SOURCE_DIR}/resources/embedded)
    set(embed_output ${CMAKE_BINARY_DIR}/generated/qvkeditor/resource/EmbedResData.cpp)
    add_custom_command(
        OUTPUT ${embed_output}
        COMMAND ${Python3_EXECUTABLE} ${embed_dir}/make_images.py --data ${embed_output}
        DEPENDS ${embed_dir}/make_images.py ${embed_dir}/strip_logo.png ${embed_dir}/logo.png ${embed_dir}/panel.png
                ${embed_dir}/panel_high_dpi.png
        COMMENT "Generating EmbedResData.cpp from resources/embedded"
        VERBATIM)
    target_sources(qvkeditor PRIVATE ${embed_output})
endif()
