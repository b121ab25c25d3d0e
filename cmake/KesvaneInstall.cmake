# Installation under the usual freedesktop places, and the Debian package.
#
# The program goes to bin/; its skin engine, its browser and its HTTP
# exchanges, libraries it loads at run time, go to the private folder
# lib/kesvane (not the multiarch library folder: nothing else links them), and
# the program finds them there relative to its own folder, so none needs an
# RPATH. The desktop entry, the icons and the AppStream metadata
# carry the application id in their file names.
include(GNUInstallDirs)

set(KESVANE_APP_ID org.example.kesvane.Kesvane)
set(KESVANE_PRIVATE_LIBDIR lib/kesvane)
set(desktop_dir ${PROJECT_SOURCE_DIR}/desktop)

install(TARGETS kesvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Skivra kesvane_browser kesvane_exchange
    LIBRARY DESTINATION ${KESVANE_PRIVATE_LIBDIR})

install(FILES ${desktop_dir}/${KESVANE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${KESVANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The system-wide settings, below each user's own file: an installed Kesvane
# queries through kuaidi100's web page out of the box. A copy run from its
# build folder reads no such file and keeps the built-in road. The folder is
# where $XDG_CONFIG_DIRS points by default, whatever the prefix; DESTDIR
# still applies.
set(KESVANE_SYSTEM_SETTINGS_DIR /etc/xdg/kesvane)
install(FILES ${desktop_dir}/kesvane.conf DESTINATION ${KESVANE_SYSTEM_SETTINGS_DIR})

# 48 and 128 are the program's own artwork; the other sizes were scaled from
# them once (the artwork is a bitmap, so there is no scalable icon).
foreach(size 16 22 24 32 48 64 128 256)
    if(size EQUAL 48 OR size EQUAL 128)
        set(icon ${PROJECT_SOURCE_DIR}/base/resources/kesvane-${size}.png)
    else()
        set(icon ${desktop_dir}/icons/kesvane-${size}.png)
    endif()
    install(FILES ${icon}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${KESVANE_APP_ID}.png)
endforeach()

# `cpack -G DEB` in the build folder. The dependencies are computed from the
# installed binaries by dpkg-shlibdeps (Debian's shlibs for QtWebEngine
# already name its helper process); only what no binary links is named here,
# as recommendations: Qt's own Chinese translations, a Chinese font and
# libsecret (QtKeychain loads it at run time to reach the desktop's secret
# store), without which the program still runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kesvane)
set(CPACK_PACKAGE_VENDOR Dorvanu)
set(CPACK_PACKAGE_CONTACT "Dorvanu <kesvane@kesvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "parcel tracking for Chinese couriers")
set(CPACK_PACKAGE_DESCRIPTION
    "Kesvane looks up the delivery status of parcels sent through Chinese courier companies.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kesvane.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk, libsecret-1-0")
# The file under /etc is the administrator's to change: a conffile, which an
# upgrade does not overwrite.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "${KESVANE_SYSTEM_SETTINGS_DIR}/kesvane.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
include(CPack)
