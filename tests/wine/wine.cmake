# The tests of a Windows build made on Linux run under Wine, in one prefix
# for all of them, made once by the test wineprefix (a fixture every test
# requires). CMAKE_CROSSCOMPILING_EMULATOR, if given, is used instead.

find_program(BZUK_WINE NAMES wine64 HINTS /usr/lib/wine REQUIRED)

# The MinGW runtime's DLLs: BZUK_MINGW_RUNTIME, found by packaging/windows.

# A folder of this machine as Wine names it: on drive Z:, Wine's root.
function(bzuk_wine_path out path)
    string(REPLACE "/" "\\" windows "${path}")
    set(${out} "Z:${windows}" PARENT_SCOPE)
endfunction()

set(wine_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(dll IN LISTS BZUK_MINGW_RUNTIME)
    cmake_path(GET dll PARENT_PATH dir)
    list(APPEND wine_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES wine_dirs)
set(BZUK_WINE_PATH)
foreach(dir IN LISTS wine_dirs)
    bzuk_wine_path(windows "${dir}")
    list(APPEND BZUK_WINE_PATH "${windows}")
endforeach()
bzuk_wine_path(BZUK_WINE_PLUGINS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
set(BZUK_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine/prefix")
set(BZUK_WINE_PORTS "${PROJECT_BINARY_DIR}/wine/ports")
configure_file("${CMAKE_CURRENT_LIST_DIR}/run.sh.in" "${PROJECT_BINARY_DIR}/wine/run" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(BZUK_WINE_RUN "${PROJECT_BINARY_DIR}/wine/run")

# Keeps Wine's desktop open for the whole run (see the source). On its own:
# the fixture starts it before Qt's and MinGW's DLLs are on Wine's path.
add_executable(holddesktop WIN32 "${CMAKE_CURRENT_LIST_DIR}/holddesktop.cpp")
target_link_options(holddesktop PRIVATE -static)
set_target_properties(holddesktop PROPERTIES AUTOMOC OFF)

add_test(NAME wineprefix
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/prefix.sh" "${BZUK_WINE}" "${BZUK_WINE_PREFIX}"
        "${BZUK_WINE_PORTS}" "$<TARGET_FILE:holddesktop>")
set_tests_properties(wineprefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME winestop
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/prefix.sh" --stop "${BZUK_WINE}" "${BZUK_WINE_PREFIX}")
set_tests_properties(winestop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# The installer, installed, started from its Start menu entry and removed.
if(TARGET wininstaller)
    add_test(NAME wininstaller
        COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/installer.sh" "${BZUK_WINE_RUN}"
            "${BZUK_WINDOWS_INSTALLER}")
    # The installed station searches COM1 to COM20 at start: not while a
    # test has boards on them.
    set_tests_properties(wininstaller PROPERTIES FIXTURES_REQUIRED wine
        RESOURCE_LOCK "display;wineports" LABELS display TIMEOUT 300)
endif()
