# SPDX-License-Identifier: GPL-3.0-or-later
# Man pages, documentation and the Debian package (make deb: cpack -G DEB).
include(GNUInstallDirs)

# The home address, or what a bug report needs, in the pages' REPORTING BUGS.
if(FRGCAT_HOME_URL)
  string(REPLACE "-" "\\-" frgcat_home_roff "${FRGCAT_HOME_URL}")
  set(FRGCAT_MAN_REPORTING "frgcat lives at\n.IR ${frgcat_home_roff} ;\nbugs go there.")
else()
  set(FRGCAT_MAN_REPORTING "Send the output of\n.BR \"frgcat \\-\\-version\" ,\na trace of the run\n.RB ( \\-\\-trace\n.IR file ),\nand the steps that led to the fault: what was typed, and what the screen showed.\nThe README's \\(lqReporting bugs\\(rq says more.")
endif()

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
# The installed README names the home address, when the build has one.
file(READ ${PROJECT_SOURCE_DIR}/README.md frgcat_readme)
if(FRGCAT_HOME_URL)
  string(REPLACE "## Reporting bugs\n\n" "## Reporting bugs\n\nThis build of frgcat lives at ${FRGCAT_HOME_URL}, and bugs go there.\n\n"
    frgcat_readme "${frgcat_readme}")
endif()
set(frgcat_readme_copy "")
if(EXISTS ${PROJECT_BINARY_DIR}/README.md)
  file(READ ${PROJECT_BINARY_DIR}/README.md frgcat_readme_copy)
endif()
if(NOT frgcat_readme_copy STREQUAL frgcat_readme)
  file(WRITE ${PROJECT_BINARY_DIR}/README.md "${frgcat_readme}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
install(FILES ${PROJECT_BINARY_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What the README links, where its links find them.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md ${PROJECT_SOURCE_DIR}/sim/49m.signals
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/sim)
# The simulator's made-up stations on the 49 m band, for a first sweep.
install(FILES ${PROJECT_SOURCE_DIR}/sim/49m.signals DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The service (frgcat --serve), not enabled, and its settings, which dpkg
# keeps as the administrator left them. Both follow the prefix given at
# install time (cmake --install --prefix, DESTDIR honoured): the unit under
# PREFIX/lib/systemd/system, the settings in PREFIX/etc/default, or in
# /etc/default for the prefix /usr, as GNUInstallDirs places the
# configuration of a system package.
install(CODE "
  set(FRGCAT_SERVICE_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/frgcat.service.in\")
  set(FRGCAT_DEFAULT_SOURCE \"${PROJECT_SOURCE_DIR}/packaging/frgcat.default\")
  set(FRGCAT_STAGING \"${PROJECT_BINARY_DIR}/packaging\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallService.cmake\")")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/prerm
  ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frgcat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Who built the package, as Debian's own tools take it: DEBFULLNAME and
# DEBEMAIL, or the building host's address; a host name without a domain
# gets the reserved .invalid, so that no one's real address is made up.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(frgcat_mail "$ENV{DEBEMAIL}")
else()
  cmake_host_system_information(RESULT frgcat_host QUERY FQDN)
  if(NOT frgcat_host MATCHES "\\.")
    set(frgcat_host "${frgcat_host}.invalid")
  endif()
  set(frgcat_mail "frgcat@${frgcat_host}")
endif()
if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(frgcat_name "$ENV{DEBFULLNAME}")
else()
  set(frgcat_name "frgcat developers")
endif()
set(FRGCAT_MAINTAINER "${frgcat_name} <${frgcat_mail}>" CACHE STRING "The package's maintainer, Name <address>")
# The Debian changelog of this native package: one entry for the version.
set(FRGCAT_RELEASE_DATE "Wed, 23 Dec 2026 00:00:00 +0000")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
if(FRGCAT_GZIP)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${FRGCAT_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(frgcat_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
set(CPACK_PACKAGE_CONTACT "${FRGCAT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen CAT control program for the YAESU FRG-100 receiver")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FRGCAT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(FRGCAT_HOME_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FRGCAT_HOME_URL}")
endif()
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
