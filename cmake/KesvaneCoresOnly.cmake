# KESVANE_CORES_ONLY: only the widget-free cores that need neither Qt nor a
# library Debian lacks for MinGW, and their library tests. This is what the
# Windows build made here (cmake/mingw-w64.cmake, run under wine by
# scripts/test-windows-cores.sh) holds:
#   platform/       the operating system's calls, POSIX and Win32 sides
#   text/           GBK text; code page 936 through the system on Windows
#   saved/store/    the record store, with its kill and sharing tests
#   couriers/       the catalogue (kesvane_catalogue)
#   query/core/     reading the version file (kesvane_version_reply)
#   saved/core/     row moves, drag and header clicks (kesvane_row_moves)
#   kuaidi100/      the replies' readers and the couriers' codes
#                   (kesvane_kuaidi100_replies; nlohmann's JSON, header-only)
#   query/suggest/  the offline number rules and the suggestion's words
#   saved/follow/   each number's state and the state file's text
#                   (kesvane_follow_state; read by nlohmann's JSON here,
#                   since Debian has simdjson for Linux only)
# Left out, and why (docs/windows.md): config/ (Qt's INI reader), net/
# (libcurl), the rest of kuaidi100/ (net and Qt's MD5 for the signature),
# the rest of couriers/ and query/core/ (their tests read the
# configuration; environ), the collated sort (Qt's collator),
# saved/transfer/ (libcsv, neither its MinGW build nor its source in
# Debian here; ICU), the rest of saved/follow/ (localtime_r, net, config).
find_package(Threads REQUIRED)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)

if(NOT WIN32)
    find_package(ICU REQUIRED COMPONENTS uc data)
endif()

if(CMAKE_CROSSCOMPILING)
    # nlohmann's JSON is header-only and the same for every system, but its
    # package names /usr/include, whose C headers must not stand before
    # MinGW's: its own folder alone is linked into the build folder.
    set(KESVANE_JSON_INCLUDE ${CMAKE_BINARY_DIR}/nlohmann-json)
    file(MAKE_DIRECTORY ${KESVANE_JSON_INCLUDE})
    file(CREATE_LINK /usr/include/nlohmann ${KESVANE_JSON_INCLUDE}/nlohmann SYMBOLIC)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
    target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${KESVANE_JSON_INCLUDE})
endif()

include_directories(${PROJECT_SOURCE_DIR})
add_subdirectory(platform)
add_subdirectory(text)
add_subdirectory(couriers)
add_subdirectory(kuaidi100)
add_subdirectory(saved/store)
add_subdirectory(saved/core)
add_subdirectory(saved/follow)
add_subdirectory(query/core)
add_subdirectory(query/suggest)

if(KESVANE_BUILD_TESTS)
    enable_testing()
    if(CMAKE_CROSSCOMPILING)
        # Debian's libgtest is built for Linux; its sources build for any
        # target.
        set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    else()
        find_package(GTest REQUIRED)
    endif()
    include(KesvaneTesting)
    add_compile_options(-Wno-shadow)
    add_subdirectory(tests/text)
    add_subdirectory(tests/store)
    add_subdirectory(tests/saved)
    add_subdirectory(tests/follow)
    add_subdirectory(tests/query)
    add_subdirectory(tests/poll)
    add_subdirectory(tests/suggest)
endif()
