# SPDX-License-Identifier: GPL-3.0-or-later
# The page's front needs libwebsockets (HTTP, WebSocket, TLS), libuv (the
# loop libwebsockets runs on, itself run inside frgcat's one wait) and
# nlohmann-json. Found: FRGCAT_WEB is on and src/web/ is built. Missing: the
# programs build without it (make demo on a fresh machine), --web says so,
# and make check and the Debian package fail naming them.
find_path(FRGCAT_LWS_INCLUDE libwebsockets.h)
find_library(FRGCAT_LWS_LIBRARY websockets)
find_path(FRGCAT_UV_INCLUDE uv.h)
find_library(FRGCAT_UV_LIBRARY uv)
find_package(nlohmann_json 3 QUIET)

set(FRGCAT_WEB_MISSING "")
if(NOT FRGCAT_LWS_INCLUDE OR NOT FRGCAT_LWS_LIBRARY)
  list(APPEND FRGCAT_WEB_MISSING libwebsockets-dev)
endif()
if(NOT FRGCAT_UV_INCLUDE OR NOT FRGCAT_UV_LIBRARY)
  list(APPEND FRGCAT_WEB_MISSING libuv1-dev)
endif()
if(NOT nlohmann_json_FOUND)
  list(APPEND FRGCAT_WEB_MISSING nlohmann-json3-dev)
endif()
find_program(FRGCAT_GZIP gzip)
if(NOT FRGCAT_GZIP)
  list(APPEND FRGCAT_WEB_MISSING gzip)
endif()

option(FRGCAT_REQUIRE_WEB "Fail when the page's libraries are missing (the Debian package)" OFF)
if(FRGCAT_WEB_MISSING)
  set(FRGCAT_WEB OFF)
  list(JOIN FRGCAT_WEB_MISSING " " FRGCAT_WEB_MISSING)
  if(FRGCAT_REQUIRE_WEB)
    message(FATAL_ERROR "The page's front needs ${FRGCAT_WEB_MISSING}")
  endif()
  message(STATUS "The page's front (--web) not built: ${FRGCAT_WEB_MISSING} not found")
else()
  set(FRGCAT_WEB ON)
  if(NOT TARGET frgcat_web_libraries)
    add_library(frgcat_web_libraries INTERFACE)
    target_include_directories(frgcat_web_libraries SYSTEM INTERFACE ${FRGCAT_LWS_INCLUDE} ${FRGCAT_UV_INCLUDE})
    target_link_libraries(frgcat_web_libraries INTERFACE ${FRGCAT_LWS_LIBRARY} ${FRGCAT_UV_LIBRARY}
                          nlohmann_json::nlohmann_json)
  endif()
endif()
set(FRGCAT_WEB_MISSING "${FRGCAT_WEB_MISSING}" CACHE INTERNAL "")

# The page's files (src/web/page/), joined and gzip'd at build time into one
# generated source of the web library: the page, its scripts (every .js in
# name order) and its styles (every .css), each sent as it stands or gzip'd.
function(frgcat_embed_page target)
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${FRGCAT_ROOT}/src/web/page/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/frgcat_page/PageAssets.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${FRGCAT_ROOT}/src/web/page -DOUT=${out} -DGZIP=${FRGCAT_GZIP}
            -P ${FRGCAT_ROOT}/cmake/EmbedPage.cmake
    DEPENDS ${page_files} ${FRGCAT_ROOT}/cmake/EmbedPage.cmake
    COMMENT "Embedding the page")
  target_sources(${target} PRIVATE ${out})
endfunction()
