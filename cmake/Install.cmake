# What `cmake --install` puts where, and the Debian package made from it.
include(GNUInstallDirs)

install(TARGETS scrkiv scrkiv-thumbnailer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tape loader, which only the thumbnailer runs, in a package of its own:
# it links libz80ex, which is GPL.
install(TARGETS scrkiv-tape-loader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scrkiv
        COMPONENT tapeloader)
install(FILES ${PROJECT_BINARY_DIR}/lists/scrkiv.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES data/scrkiv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The art scene's formats open in an image viewer that reads them through
# our loaders and plugins: the viewers' own desktop entries do not list our
# types, so a hidden entry of ours for each does, which the desktop offers
# (and, with no other, opens) on a double-click. Each is there only where
# its viewer is installed (TryExec). The GdkPixbuf and glycin viewers take
# every art type, the glycin loader's list but for the screen's, which is
# the viewer's own; the Qt ones, which hand Qt the bytes without the name,
# only the formats with a signature. The lists are written from the
# formats' rows at build time; a test checks them.
foreach(viewer "eog|Eye of GNOME|eog %U|org.gnome.eog|all"
               "loupe|Image Viewer|loupe %U|org.gnome.Loupe|all"
               "gwenview|Gwenview|gwenview %U|gwenview|signed"
               "lximage-qt|LXImage|lximage-qt %F|lximage-qt|signed")
  string(REPLACE "|" ";" viewer "${viewer}")
  list(GET viewer 0 VIEWER_TRYEXEC)
  list(GET viewer 1 VIEWER_NAME)
  list(GET viewer 2 VIEWER_EXEC)
  list(GET viewer 3 VIEWER_ICON)
  list(GET viewer 4 reads)
  set(SCRKIV_ART_TYPES "@SCRKIV_ART_TYPES@")  # the tool's to fill in
  set(entry ${PROJECT_BINARY_DIR}/applications/scrkiv-art-${VIEWER_TRYEXEC}.desktop)
  configure_file(data/scrkiv-art-viewer.desktop.in ${entry}.in @ONLY)
  scrkiv_format_list(viewer ${entry} art_entry_${VIEWER_TRYEXEC} ${reads} ${entry}.in)
  install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()
install(FILES data/scrkiv.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        COMPONENT common)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_BINARY_DIR}/icons/${size}/scrkiv.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/scrkiv.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME scrkiv)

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
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
          COMPONENT common)
endforeach()

# The licence in Debian's machine-readable form, and the changelog in
# Debian's format, made from CHANGELOG.md.
set(SCRKIV_MAINTAINER "scrkiv developers <scrkiv@example.org>")
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${PROJECT_BINARY_DIR}/doc/changelog "-DMAINTAINER=${SCRKIV_MAINTAINER}"
          -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)

# The packages: the viewer with its GTK companions; the file type and its
# icons, which every reader of screens needs; and a Qt image plugin for each
# Qt built for, so that a GNOME machine pulls in no Qt and a Plasma or LXQt
# machine no GTK. Each carries the licence and the changelog.
set(SCRKIV_PACKAGES viewer scrkiv common scrkiv-common tapeloader scrkiv-tape-loader)
foreach(major 5 6)
  if(TARGET scrkiv-qt${major}-scr)
    list(APPEND SCRKIV_PACKAGES qt${major} scrkiv-qt${major}-plugin)
  endif()
endforeach()
if(TARGET scrkiv-kio5-thumbnail)
  list(APPEND SCRKIV_PACKAGES kio5 scrkiv-kio5-thumbnailer)
endif()
set(components)
while(SCRKIV_PACKAGES)
  list(POP_FRONT SCRKIV_PACKAGES component package)
  list(APPEND components ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
  install(FILES data/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endwhile()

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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
# Each description one string, synopsis first: separate strings would be
# joined with ";". No summary of the project's: CPack would put it before
# every package's own synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_VIEWER_DESCRIPTION "viewer for ZX Spectrum screen files
Shows a ZX Spectrum screen file (.scr, a dump of the Spectrum's display\n\
memory) 1:1 in the Spectrum's sixteen colours, in a small GTK window.\n\
Also makes thumbnails of screens, and lets GdkPixbuf programs read them.")
set(CPACK_DEBIAN_COMMON_DESCRIPTION "file type of ZX Spectrum screen files
The MIME type image/x-zx-spectrum-screen for .scr files and its icons,\n\
shared by the scrkiv viewer and its image plugins.")
foreach(major 5 6)
  set(CPACK_DEBIAN_QT${major}_DESCRIPTION "Qt ${major} image plugin for ZX Spectrum screen files
Lets programs that read images through Qt ${major} read ZX Spectrum screen\n\
files (.scr), as scrkiv shows them: image viewers such as Gwenview and\n\
LXImage-Qt, and file managers' thumbnails.")
  set(CPACK_DEBIAN_QT${major}_PACKAGE_DEPENDS "scrkiv-common (= ${PROJECT_VERSION})")
endforeach()
set(CPACK_DEBIAN_KIO5_DESCRIPTION "KDE thumbnails of ZX Spectrum tapes, snapshots and disk images
Lets Dolphin and the other file managers of KDE Plasma 5 (KIO 5) show\n\
the loading screen of ZX Spectrum tapes and disk images and the screen of\n\
snapshots as their thumbnails, made by scrkiv-thumbnailer. KIO 6 runs the\n\
thumbnailer itself and needs no plugin.")
set(CPACK_DEBIAN_KIO5_PACKAGE_DEPENDS "scrkiv (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TAPELOADER_DESCRIPTION "loading screens of ZX Spectrum tapes, on an emulated Spectrum
Loads a ZX Spectrum tape (.tap, .tzx, .pzx) on an emulated 48K Spectrum\n\
running the free OpenSE BASIC ROM, for the loading screen that the tape's\n\
own loader shows: screens loaded by turbo loaders, or unpacked by code.\n\
Where Sinclair's own ROMs are installed (spectrum-roms, non-free), tapes\n\
load on the 48K ROM they were made for, and on an emulated 128K where\n\
only a 128K loads them.\n\
scrkiv-thumbnailer runs it for tapes that keep no plain screen. It links\n\
libz80ex and is distributed under the GNU GPL, version 2 or later.")
set(CPACK_DEBIAN_TAPELOADER_PACKAGE_DEPENDS "opense-basic")
# Sinclair's ROMs, which commercial tapes were made for: in non-free, so
# only suggested, as Fuse's packages suggest them.
set(CPACK_DEBIAN_TAPELOADER_PACKAGE_SUGGESTS "spectrum-roms")
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "scrkiv-common (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop, MIME and icon caches are refreshed by the dpkg triggers of the
# packages that own them; no package needs maintainer scripts.
set(CPACK_DEBIAN_VIEWER_PACKAGE_RECOMMENDS
    "shared-mime-info, desktop-file-utils, scrkiv-tape-loader (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_COMMON_PACKAGE_RECOMMENDS "shared-mime-info")
include(CPack)
