# Installing and packaging: the programs (their own install rules), the man
# pages, the README; `cpack` makes a Debian package of the same.
include(GNUInstallDirs)

# Man pages go in compressed, as Debian installs them.
set(man_pages tessaro.1)
if(TARGET tessaro-view)
  list(APPEND man_pages tessaro-view.1)
endif()
foreach(page ${man_pages})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    VERBATIM)
  list(APPEND compressed_pages ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TESSARO developers <dev@tessaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print code page 437 line drawings on Epson 8-pin dot-matrix printers")
set(CPACK_PACKAGE_DESCRIPTION
  "tessaro prints text files made of code page 437 box-drawing, block and shade characters on Epson-compatible 8-pin dot-matrix printers as bit-image graphics, also on printers without line-drawing characters of their own. tessaro-view turns a captured 8/9-pin print job into a PNG or PDF picture.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The C library and cairo come from the programs' own links; CUPS is loaded
# only for a print to a queue.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2")
include(CPack)
