# Outside libraries, found through pkg-config where Debian ships a .pc file.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

if(QVK_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# Libraries of the engine and the toolkit.
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)

# Debian ships these without pkg-config files.
find_library(HPDF_LIBRARY NAMES hpdf REQUIRED)
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
add_library(Qvk::hpdf INTERFACE IMPORTED)
set_target_properties(Qvk::hpdf PROPERTIES INTERFACE_LINK_LIBRARIES ${HPDF_LIBRARY}
                                           INTERFACE_INCLUDE_DIRECTORIES ${HPDF_INCLUDE_DIR})
find_library(STK_LIBRARY NAMES stk REQUIRED)
find_path(STK_INCLUDE_DIR stk/Stk.h REQUIRED)
add_library(Qvk::stk INTERFACE IMPORTED)
set_target_properties(Qvk::stk PROPERTIES INTERFACE_LINK_LIBRARIES ${STK_LIBRARY}
                                          INTERFACE_INCLUDE_DIRECTORIES ${STK_INCLUDE_DIR})
find_library(STB_LIBRARY NAMES stb REQUIRED)
add_library(Qvk::stb INTERFACE IMPORTED)
set_target_properties(Qvk::stb PROPERTIES INTERFACE_LINK_LIBRARIES ${STB_LIBRARY}
                                          INTERFACE_INCLUDE_DIRECTORIES /usr/include/stb)
