# The widget library's embedded images: resources/embedded/gui/make_gui_resources.py turns the SVG icons
# and the shadow PNG beside it into the data file EmbeddedResourceData.cpp in the build tree
# (generated/orvgui/resource/), which is compiled into the library. The files beside the script are the
# sources; the data file is never committed.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

if(TARGET orvgui)
    set(gui_embed_dir ${CMAKE_SOURCE_DIR}/resources/embedded/gui)
    set(gui_embed_output ${CMAKE_BINARY_DIR}/generated/orvgui/resource/EmbeddedResourceData.cpp)
    file(GLOB gui_embed_sources CONFIGURE_DEPENDS ${gui_embed_dir}/*.svg ${gui_embed_dir}/*.png)
    add_custom_command(
        OUTPUT ${gui_embed_output}
        COMMAND ${Python3_EXECUTABLE} ${gui_embed_dir}/make_gui_resources.py --data ${gui_embed_output}
        DEPENDS ${gui_embed_dir}/make_gui_resources.py ${gui_embed_sources}
        COMMENT "Generating EmbeddedResourceData.cpp from resources/embedded/gui"
        VERBATIM)
    target_sources(orvgui PRIVATE ${gui_embed_output})
endif()
