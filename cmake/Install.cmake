# What `cmake --install` puts where, and the Debian package made from it.
include(GNUInstallDirs)

install(TARGETS scrkiv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/scrkiv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/scrkiv.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_BINARY_DIR}/icons/${size}/scrkiv.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, with the version filled in and compressed as Debian keeps them.
configure_file(data/scrkiv.1 ${PROJECT_BINARY_DIR}/man/scrkiv.1 @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/man/scrkiv.1.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/scrkiv.1 > ${PROJECT_BINARY_DIR}/man/scrkiv.1.gz
  DEPENDS ${PROJECT_BINARY_DIR}/man/scrkiv.1)
add_custom_target(manual ALL DEPENDS ${PROJECT_BINARY_DIR}/man/scrkiv.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/scrkiv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrkiv)
set(CPACK_PACKAGE_CONTACT "scrkiv developers <scrkiv@example.org>")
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
