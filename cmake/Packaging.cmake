# Installing, the way Debian installs a game and a desktop finds it, and the .deb.
#
#   cmake --install build --prefix P
#
# puts the two programs in P/games when P is /usr (Debian's place for games,
# where the package puts them) and in P/bin for any other prefix; the desktop
# entry, the icon, the metainfo, the man pages and the documents go where the
# freedesktop and Debian conventions want them under P/share.

include(GNUInstallDirs)

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(tropf_default_bindir games)
else()
  set(tropf_default_bindir "${CMAKE_INSTALL_BINDIR}")
endif()
set(TROPF_INSTALL_BINDIR "${tropf_default_bindir}" CACHE STRING
    "Folder of the programs under the prefix (games under /usr, else bin)")

# The release date of this version, for the metainfo and the changelog.
set(TROPF_RELEASE_DATE "2026-12-24")
set(TROPF_RELEASE_DATE_RFC "Thu, 24 Dec 2026 00:00:00 +0000")

find_program(TROPF_GZIP gzip REQUIRED)
set(tropf_pkg "${CMAKE_BINARY_DIR}/packaging")
configure_file(packaging/${TROPF_APP_ID}.metainfo.xml.in "${tropf_pkg}/${TROPF_APP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/changelog.in "${tropf_pkg}/changelog" @ONLY)
configure_file(docs/man/tropfmeister.6 "${tropf_pkg}/tropfmeister.6" @ONLY)
configure_file(docs/man/tropfmeister-replay.6 "${tropf_pkg}/tropfmeister-replay.6" @ONLY)

# Man pages and the changelog compressed as Debian wants them (gzip -9n: no
# name or time stamp in the file, so the same sources give the same bytes).
set(tropf_compressed "")
foreach(file tropfmeister.6 tropfmeister-replay.6 changelog)
  add_custom_command(
    OUTPUT "${tropf_pkg}/${file}.gz"
    COMMAND "${TROPF_GZIP}" -9n -c "${tropf_pkg}/${file}" > "${tropf_pkg}/${file}.gz"
    DEPENDS "${tropf_pkg}/${file}"
    VERBATIM)
  list(APPEND tropf_compressed "${tropf_pkg}/${file}.gz")
endforeach()
add_custom_target(tropf_compressed_docs ALL DEPENDS ${tropf_compressed})

install(TARGETS tropfmeister tropfmeister-replay RUNTIME DESTINATION "${TROPF_INSTALL_BINDIR}")
install(FILES packaging/${TROPF_APP_ID}.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${TROPF_ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${tropf_pkg}/${TROPF_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${tropf_pkg}/tropfmeister.6.gz" "${tropf_pkg}/tropfmeister-replay.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES README.md LICENSE packaging/copyright "${tropf_pkg}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# ---- The .deb: cpack in the build folder (./setup.sh package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tropfmeister)
set(CPACK_PACKAGE_VENDOR "The Tropfmeister authors")
set(CPACK_PACKAGE_CONTACT "The Tropfmeister authors <authors@tropfmeister.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estimate pi with random drops on an emulated VGA screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tropfmeister estimates the circle number pi by the Monte Carlo method.
Random pixels, the drops, fall one at a time into a square with its
inscribed circle; after every drop the program shows the estimate beside
the true value.

Around it there are a title screen, a help page, a screen saver with
bouncing pixels in a turning wire cube, a prompt for the number of drops
per run, a restart and a farewell. All texts are German, on emulated VGA
screens shown in a window with sharp, aspect-correct pixels.

tropfmeister-replay runs the same program on a headless screen from a
script of timed keys and writes its screenshots as PNG files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tropfmeister.test/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
