# SPDX-License-Identifier: GPL-3.0-or-later
# Man pages, documentation and the Debian package (make deb: cpack -G DEB).
include(GNUInstallDirs)

# The pages carry the project's version; the installed copies are gzipped, as
# Debian wants them, when gzip is at hand.
find_program(FRGCAT_GZIP gzip)
set(frgcat_man_pages frgcat frgcat-sim)
set(frgcat_man_files)
foreach(page IN LISTS frgcat_man_pages)
  set(source ${PROJECT_SOURCE_DIR}/doc/${page}.1)
  set(page_file ${PROJECT_BINARY_DIR}/doc/${page}.1)
  configure_file(${source} ${page_file} @ONLY)
  if(FRGCAT_GZIP)
    # -n keeps name and time stamp out, so the same page gives the same bytes.
    add_custom_command(
      OUTPUT ${page_file}.gz
      COMMAND ${FRGCAT_GZIP} -9 -n -c ${page_file} > ${page_file}.gz
      DEPENDS ${page_file}
      COMMENT "Compressing the man page ${page}(1)"
      VERBATIM)
    list(APPEND frgcat_man_files ${page_file}.gz)
  else()
    list(APPEND frgcat_man_files ${page_file})
  endif()
endforeach()
add_custom_target(frgcat_man ALL DEPENDS ${frgcat_man_files})
# A build of the program alone (make demo) brings the pages cmake --install puts beside it.
add_dependencies(frgcat frgcat_man)

install(FILES ${frgcat_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The simulator's made-up stations on the 49 m band, for a first sweep.
install(FILES ${PROJECT_SOURCE_DIR}/sim/49m.signals DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The service (frgcat --serve), not enabled, and its settings, which dpkg
# keeps as the administrator left them.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/frgcat.service DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/frgcat.default DESTINATION /etc/default RENAME frgcat)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frgcat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "frgcat developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen CAT control program for the YAESU FRG-100 receiver")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "frgcat developers")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary is the package's synopsis line; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION
  "frgcat drives a YAESU FRG-100 shortwave receiver over its CAT serial line
(4800 bit/s, 8N2) from one 80x25 colour menu of single-key commands: enter
a frequency, recall and store memory channels, step by 1 MHz, fine-tune,
choose the mode, lock the dial, and read how to build the RS-232 level
converter. It runs in any xterm-compatible terminal, on a built-in serial
port or a USB adapter.
.
frgcat-sim, a virtual receiver on a pseudo-terminal, lets frgcat be tried
without the radio.")
include(CPack)
