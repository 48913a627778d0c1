# What `cmake --install` puts where, and the Debian package made from it.
include(GNUInstallDirs)

install(TARGETS scrkiv scrkiv-thumbnailer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/scrkiv.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES data/scrkiv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/scrkiv.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_BINARY_DIR}/icons/${size}/scrkiv.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The id that software centres know the program by. The project has no
# domain of its own, so it takes the io.github.<organisation>.<name> form
# that AppStream recommends for such projects.
set(SCRKIV_APPSTREAM_ID io.github.scrkiv.scrkiv)
configure_file(data/scrkiv.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/metainfo/${SCRKIV_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/metainfo/${SCRKIV_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_BINARY_DIR}/icons/${size}/image-x-zx-spectrum-screen.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()

# The licence in Debian's machine-readable form, and the changelog in
# Debian's format, made from CHANGELOG.md.
set(SCRKIV_MAINTAINER "scrkiv developers <scrkiv@example.org>")
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${PROJECT_BINARY_DIR}/doc/changelog "-DMAINTAINER=${SCRKIV_MAINTAINER}"
          -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages, with the version filled in and compressed as Debian keeps them.
foreach(page scrkiv scrkiv-thumbnailer)
  configure_file(data/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page}.1 > ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1)
  list(APPEND manual_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(manual ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrkiv)
set(CPACK_PACKAGE_CONTACT "${SCRKIV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for ZX Spectrum screen files")
# One string: separate strings would be joined with ";".
set(CPACK_PACKAGE_DESCRIPTION
    "Shows a ZX Spectrum screen file (.scr, a dump of the Spectrum's display\n\
memory) 1:1 in the Spectrum's sixteen colours, in a small GTK window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop, MIME and icon caches are refreshed by the dpkg triggers of the
# packages that own them; this package needs no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
