# Desktop integration and the quick local .deb: the menu entry, the icon (SVG and PNG sizes rasterised
# here from the SVG), the AppStream metainfo, the Debian copyright and changelog, and CPack's .deb.
# The Debian source package in debian/ builds the same files with dpkg-buildpackage.
set(QUORVALE_APP_ID "com.morbrant.Quorvale")
set(packaging "${CMAKE_SOURCE_DIR}/packaging")
set(packaged "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaged}")

configure_file("${packaging}/${QUORVALE_APP_ID}.metainfo.xml" "${packaged}/template/${QUORVALE_APP_ID}.metainfo.xml" @ONLY)
# debian/changelog is the one changelog; its top entry must be the project's version.
file(STRINGS "${CMAKE_SOURCE_DIR}/debian/changelog" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^quorvale \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog starts with '${changelog_top}', not version ${PROJECT_VERSION}")
endif()
configure_file("${CMAKE_SOURCE_DIR}/debian/changelog" "${packaged}/changelog" COPYONLY)

# PNG icons for launchers that want pixels; the SVG is the only source.
find_program(RSVG_CONVERT rsvg-convert)
set(QUORVALE_ICON_SIZES 32 48 64 128 256)
set(icon_pngs "")
if(RSVG_CONVERT)
  foreach(size ${QUORVALE_ICON_SIZES})
    set(png "${packaged}/icons/${size}/${QUORVALE_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${packaged}/icons/${size}"
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${packaging}/${QUORVALE_APP_ID}.svg"
      DEPENDS "${packaging}/${QUORVALE_APP_ID}.svg"
      COMMENT "Icon ${size}x${size}")
    list(APPEND icon_pngs "${png}")
    install(FILES "${png}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): the PNG icons are left out")
endif()

# Debian wants the changelog compressed with no time stamp in the gzip header.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(changelog_gz "${packaged}/changelog.gz")
add_custom_command(OUTPUT "${changelog_gz}"
  COMMAND ${GZIP_PROGRAM} -9nkf "${packaged}/changelog"
  DEPENDS "${packaged}/changelog"
  COMMENT "Compressing the changelog")
add_custom_target(quorvale_packaging ALL DEPENDS ${icon_pngs} "${changelog_gz}")

# The menu entry and the metainfo with their translations from po/.
set(desktop_file "${packaged}/${QUORVALE_APP_ID}.desktop")
set(metainfo_file "${packaged}/${QUORVALE_APP_ID}.metainfo.xml")
if(MSGFMT)
  add_custom_command(OUTPUT "${desktop_file}"
    COMMAND ${MSGFMT} --desktop --template "${packaging}/${QUORVALE_APP_ID}.desktop" -d "${CMAKE_SOURCE_DIR}/po" -o "${desktop_file}"
    DEPENDS "${packaging}/${QUORVALE_APP_ID}.desktop" ${QUORVALE_LANGUAGES_PO}
    COMMENT "Desktop entry with its translations")
  add_custom_command(OUTPUT "${metainfo_file}"
    COMMAND ${MSGFMT} --xml --template "${packaged}/template/${QUORVALE_APP_ID}.metainfo.xml" -d "${CMAKE_SOURCE_DIR}/po" -o "${metainfo_file}"
    DEPENDS "${packaged}/template/${QUORVALE_APP_ID}.metainfo.xml" ${QUORVALE_LANGUAGES_PO}
    COMMENT "Metainfo with its translations")
else()
  configure_file("${packaging}/${QUORVALE_APP_ID}.desktop" "${desktop_file}" COPYONLY)
  configure_file("${packaged}/template/${QUORVALE_APP_ID}.metainfo.xml" "${metainfo_file}" COPYONLY)
endif()
add_custom_target(quorvale_desktop_files ALL DEPENDS "${desktop_file}" "${metainfo_file}")
install(FILES "${desktop_file}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${packaging}/${QUORVALE_APP_ID}.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${packaged}/${QUORVALE_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The package is its own upstream (a native package): Debian's places are doc/quorvale/changelog.gz
# and doc/quorvale/copyright.
install(FILES "${CMAKE_SOURCE_DIR}/debian/copyright" "${changelog_gz}" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvale)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvale)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quorvale developers")
set(CPACK_PACKAGE_CONTACT "The Quorvale developers <developers@quorvale.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-floor puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Slide the piece over the floor tiles in ${QUORVALE_STAGE_COUNT} stages: the tiles it leaves
fall away, rocks can be pushed and portals carry it across the board.
Played with the mouse, a touch screen, the keyboard or a gamepad.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries' Debian packages, found by dpkg-shlibdeps from the binaries themselves. The
# font and libGL are opened at run time (SDL loads libGL.so.1, which brings the GL driver with it),
# and so are the HTTP, sound and SVG libraries (loaded when first needed), so they are named here;
# pages open through xdg-open when it is there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libcurl4, libsdl2-mixer-2.0-0, librsvg2-2, libcairo2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
