# Installing and packaging: the programs (their own install rules), the man
# pages, the README with its pictures, the examples, the copyright and
# changelog; `cpack` makes a Debian
# package of the same.
include(GNUInstallDirs)

# Folders made by the install are 0755 whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog names the version being built, so a new version cannot be
# packaged without its entry.
file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^tessaro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${PROJECT_VERSION}: add one")
endif()

# Man pages and the changelog go in compressed, as Debian installs them:
# gzip -9 without a name or time, so the same source gives the same bytes.
set(gzipped_files)
macro(gzipped source name)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/gz/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gz
    COMMAND gzip -9 -n -c ${source} > ${PROJECT_BINARY_DIR}/gz/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND gzipped_files ${PROJECT_BINARY_DIR}/gz/${name}.gz)
endmacro()
gzipped(${PROJECT_SOURCE_DIR}/man/tessaro.1 tessaro.1)
install(FILES ${PROJECT_BINARY_DIR}/gz/tessaro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET tessaro-view)
  gzipped(${PROJECT_SOURCE_DIR}/man/tessaro-view.1 tessaro-view.1)
  install(FILES ${PROJECT_BINARY_DIR}/gz/tessaro-view.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET tessaro-printer-app)
  gzipped(${PROJECT_SOURCE_DIR}/man/tessaro-printer-app.8 tessaro-printer-app.8)
  install(FILES ${PROJECT_BINARY_DIR}/gz/tessaro-printer-app.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
  # The server under systemd, and the PAM service of its web interface.
  install(FILES packaging/tessaro-printer-app.service DESTINATION lib/systemd/system)
  install(FILES packaging/tessaro-printer-app.pam DESTINATION /etc/pam.d RENAME tessaro-printer-app)
endif()
gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped_files})
install(FILES ${PROJECT_BINARY_DIR}/gz/changelog.gz packaging/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README's pictures, where its links find them.
install(DIRECTORY docs/pictures/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/pictures)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TESSARO developers <dev@tessaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print code page 437 line drawings on Epson 8-pin dot-matrix printers")
# The lines of the description are under 80 characters, as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION [[
tessaro prints plain text files made of code page 437 box-drawing, block and
shade characters (single and double lines with their corners, tees and
crossings, the three shades, the full and half blocks) on Epson-compatible
8-pin dot-matrix printers as ESC/P bit-image graphics, also on printers that
have no line-drawing characters of their own. Letters print as blank space,
so what comes out is the drawing alone: the frames, tables, forms and block
art of DOS-era documents, BBS screens and program manuals.

It prints in three upright and two sideways sizes, on a printer device, into
a file, on a pipe or through CUPS as one raw job, and reads code page 437 or
UTF-8 files.

tessaro-view draws a captured print job for an 8/9-pin printer as the PNG or
PDF picture the printer would put on paper.

tessaro-printer-app serves the printer on the network as an IPP Everywhere
printer, so that any machine prints on it without a driver.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The C library and zlib come from the programs' own links; CUPS is loaded
# only for a print to a queue.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2")
if(TARGET tessaro-printer-app)
  # The PAM service is the administrator's to change: an upgrade keeps it.
  # postinst: the admin group whose users log in to change the printers.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles
      ${PROJECT_SOURCE_DIR}/packaging/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  # The printer is found on the network through Avahi, and PAPPL lists
  # devices (`devices`) only with its daemon running.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2, avahi-daemon")
endif()
include(CPack)
