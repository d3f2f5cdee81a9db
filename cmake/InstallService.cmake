# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cmake --install: the service unit, pointed at the binary of this
# prefix and at its settings file, and the settings themselves. The settings
# go under the prefix, except for the prefix /usr, whose configuration lives
# in /etc.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(frgcat_sysconfdir /etc)
else()
  set(frgcat_sysconfdir "${CMAKE_INSTALL_PREFIX}/etc")
endif()
set(FRGCAT_BINARY "${CMAKE_INSTALL_PREFIX}/bin/frgcat")
set(FRGCAT_DEFAULT_FILE "${frgcat_sysconfdir}/default/frgcat")
configure_file("${FRGCAT_SERVICE_TEMPLATE}" "${FRGCAT_STAGING}/frgcat.service" @ONLY)
file(INSTALL "${FRGCAT_STAGING}/frgcat.service" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
file(INSTALL "${FRGCAT_DEFAULT_SOURCE}" DESTINATION "${frgcat_sysconfdir}/default" RENAME frgcat)
