# Outside libraries, found through pkg-config where Debian ships a .pc file.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

if(QVK_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
