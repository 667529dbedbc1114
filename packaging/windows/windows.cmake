# The station as a folder that runs on a Windows PC with nothing installed:
# `cmake --install` puts bzukii.exe, its samples and sounds, the Qt and MinGW
# runtime DLLs it needs, Qt's plugins and the licence texts into one folder.
# The targets winzip and wininstaller pack that folder as
# bzukii-<version>-win64.zip and bzukii-<version>-win64-setup.exe (NSIS).
if(NOT WIN32)
    return()
endif()

set(BZUK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(win_src "${CMAKE_CURRENT_LIST_DIR}")

# Qt's libraries that the program links, and the plugins it loads: the
# Windows platform, the style, and SVG for the pictures and icons. Print
# support has Windows' printers built in since Qt 6: no plugin of its own.
set(qt_bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
set(qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
foreach(module Core Gui Widgets PrintSupport SerialPort Svg)
    install(FILES "${qt_bin}/Qt6${module}.dll" DESTINATION .)
endforeach()
install(FILES "${qt_plugins}/platforms/qwindows.dll" DESTINATION platforms)
install(FILES "${qt_plugins}/styles/qmodernwindowsstyle.dll" DESTINATION styles)
install(FILES "${qt_plugins}/imageformats/qsvg.dll" "${qt_plugins}/imageformats/qico.dll"
    DESTINATION imageformats)
install(FILES "${qt_plugins}/iconengines/qsvgicon.dll" DESTINATION iconengines)

# The MinGW runtime: the C++ library, GCC's support library, the threads.
# The Wine tests put the same DLLs beside their programs.
set(BZUK_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    cmake_path(NORMAL_PATH path)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime's ${dll} is not where the compiler says: ${path}")
    endif()
    list(APPEND BZUK_MINGW_RUNTIME "${path}")
endforeach()
install(FILES ${BZUK_MINGW_RUNTIME} DESTINATION .)

# Licence texts of what the folder ships. Qt's come with the kit (LICENSES
# beside its mingw folder); the MinGW runtime's from the copyright files of
# the Debian packages that built it.
cmake_path(GET QT6_INSTALL_PREFIX PARENT_PATH qt_kit)
set(BZUK_QT_LICENSES "${qt_kit}/LICENSES" CACHE PATH "Folder of Qt's licence texts")
set(BZUK_GCC_RUNTIME_COPYRIGHT "/usr/share/doc/gcc-mingw-w64-base/copyright"
    CACHE FILEPATH "Copyright file of the GCC runtime (libstdc++, libgcc)")
set(BZUK_WINPTHREADS_COPYRIGHT "/usr/share/doc/mingw-w64-common/copyright"
    CACHE FILEPATH "Copyright file of MinGW-w64 (winpthreads)")
foreach(file "${BZUK_QT_LICENSES}/LGPL-3.0-only.txt" "${BZUK_QT_LICENSES}/GPL-3.0-only.txt"
        "${BZUK_GCC_RUNTIME_COPYRIGHT}" "${BZUK_WINPTHREADS_COPYRIGHT}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "A licence text of the Windows folder is missing: ${file}")
    endif()
endforeach()
install(FILES "${BZUK_QT_LICENSES}/LGPL-3.0-only.txt" "${BZUK_QT_LICENSES}/GPL-3.0-only.txt"
    DESTINATION licencie)
install(FILES "${BZUK_GCC_RUNTIME_COPYRIGHT}" DESTINATION licencie RENAME gcc-runtime.txt)
install(FILES "${BZUK_WINPTHREADS_COPYRIGHT}" DESTINATION licencie RENAME mingw-w64.txt)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION licencie RENAME bzukii.txt)
configure_file("${win_src}/CITAJMA.txt.in" "${PROJECT_BINARY_DIR}/packaging/CITAJMA.txt" @ONLY
    NEWLINE_STYLE CRLF)
install(FILES "${PROJECT_BINARY_DIR}/packaging/CITAJMA.txt" DESTINATION licencie)

# The packs: the installed folder, then the zip and the installer of it.
set(stage "${PROJECT_BINARY_DIR}/windows-stage")
set(BZUK_WINDOWS_ZIP "${PROJECT_BINARY_DIR}/bzukii-${BZUK_PACKAGE_VERSION}-win64.zip")
set(BZUK_WINDOWS_INSTALLER "${PROJECT_BINARY_DIR}/bzukii-${BZUK_PACKAGE_VERSION}-win64-setup.exe")
add_custom_target(winstage
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${stage}/bzukii" --strip
    COMMENT "Laying out the Windows folder")
add_dependencies(winstage bzukii stationdata)
add_custom_target(winzip
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${BZUK_WINDOWS_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${BZUK_WINDOWS_ZIP}" --format=zip bzukii
    WORKING_DIRECTORY "${stage}"
    COMMENT "Packing ${BZUK_WINDOWS_ZIP}")
add_dependencies(winzip winstage)
find_program(BZUK_MAKENSIS makensis)
if(BZUK_MAKENSIS)
    add_custom_target(wininstaller
        COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${stage}/bzukii" -P "${win_src}/nsisfiles.cmake"
        COMMAND "${BZUK_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${BZUK_PACKAGE_VERSION}"
            "-DSTAGE=${stage}/bzukii" "-DOUTFILE=${BZUK_WINDOWS_INSTALLER}"
            "-DICON=${PROJECT_SOURCE_DIR}/resources/bzukii.ico" "${win_src}/bzukii.nsi"
        COMMENT "Making ${BZUK_WINDOWS_INSTALLER}")
    add_dependencies(wininstaller winstage)
endif()
