# The station as a Debian package: what it installs besides the program and
# its samples (the menu entry, the icon, the metainfo, the manual and the
# documents Debian asks for), and how CPack packs it. `cpack -G DEB` in a
# build tree makes bzukii_<version>_<arch>.deb.
if(WIN32 OR APPLE)
    return()
endif()

set(BZUK_PACKAGE_MAINTAINER "Bzuk 2 maintainers <maintainers@users.noreply.c-seed-6c09cc23.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(pkg_src "${CMAKE_CURRENT_LIST_DIR}")
set(pkg_out "${PROJECT_BINARY_DIR}/packaging")
set(app_id sk.bzuk.bzukii)

# The icon theme's pictures, drawn from the window's icon.
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icons)
foreach(size IN LISTS icon_sizes)
    list(APPEND icons "${pkg_out}/icons/${size}x${size}/apps/bzukii.png")
endforeach()
add_custom_command(OUTPUT ${icons}
    COMMAND makeicons "${pkg_out}/icons"
    DEPENDS makeicons
    COMMENT "Drawing the icon theme's pictures")

# Debian wants the manual and the changelog compressed, without a time stamp.
find_program(GZIP_COMMAND gzip REQUIRED)
set(compressed)
foreach(file bzukii.1 changelog)
    add_custom_command(OUTPUT "${pkg_out}/${file}.gz"
        COMMAND ${GZIP_COMMAND} -9 -n -c "${pkg_src}/${file}" > "${pkg_out}/${file}.gz"
        DEPENDS "${pkg_src}/${file}")
    list(APPEND compressed "${pkg_out}/${file}.gz")
endforeach()

add_custom_target(packagefiles ALL DEPENDS ${icons} ${compressed})

foreach(size IN LISTS icon_sizes)
    install(FILES "${pkg_out}/icons/${size}x${size}/apps/bzukii.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/app.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME bzukii.svg)
install(FILES "${pkg_src}/${app_id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${pkg_src}/${app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${pkg_out}/bzukii.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${pkg_out}/changelog.gz" "${pkg_src}/copyright" "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/bzukii")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bzukii)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_VENDOR "Bzuk 2")
set(CPACK_PACKAGE_CONTACT "${BZUK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BZUK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps; Qt's xcb
# platform plugin and its multimedia backends come with the Qt libraries
# (libqt6gui6, libqt6multimedia6), and the pictures are drawn by Qt SVG
# itself. What the program only finds at run time is named here: the fonts
# that stand in for Times New Roman and Qt's own texts in Slovak.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quiz game station for school quiz days
Bzuk 2 runs a school quiz day. An operator registers one contestant at a
time and starts a game; the station shows each question with four answers on
four coloured panels, full screen on a projector if wanted. The contestant
answers on a buzzer board on a serial port or on the keyboard; the station
signals right or wrong with sounds and on the board, counts points and time
and adds the result to a contestants list saved as a CSV file.
.
Started from the menu, the station works in the folder Bzuk of the user's
documents, which it fills with sample question sets and its sounds on the
first start. The interface is in Slovak.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
