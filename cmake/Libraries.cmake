# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries of src/ and sim/, one a layer, for every build that takes
# them: the programs and their tests (CMakeLists.txt) and the fuzz targets
# (fuzz/CMakeLists.txt, which adds its own instrumentation first).
get_filename_component(FRGCAT_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Each folder is one library; its sources are whatever .cpp files it and its
# sub-folders hold.
function(frgcat_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${FRGCAT_ROOT}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${FRGCAT_ROOT}/src ${FRGCAT_ROOT})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

frgcat_library(frgcat_core src/core)
frgcat_library(frgcat_console src/console frgcat_core)
frgcat_library(frgcat_link src/link frgcat_core)
frgcat_library(frgcat_receiver src/receiver frgcat_link)
frgcat_library(frgcat_net src/net frgcat_core)
frgcat_library(frgcat_station src/station frgcat_receiver)
frgcat_library(frgcat_rigctl src/rigctl frgcat_net frgcat_station)
file(GLOB app_sources CONFIGURE_DEPENDS
  ${FRGCAT_ROOT}/src/control/*.cpp ${FRGCAT_ROOT}/src/commands/*.cpp ${FRGCAT_ROOT}/src/info/*.cpp)
add_library(frgcat_app STATIC ${app_sources})
target_link_libraries(frgcat_app PUBLIC frgcat_console frgcat_receiver)

# The receiver's audio: ALSA capture and Opus encoding (Debian's
# libasound2-dev and libopus-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
frgcat_library(frgcat_audio src/audio frgcat_core PkgConfig::ALSA PkgConfig::OPUS)

# The self-signed certificate for the page's https (Debian's libssl-dev).
find_package(OpenSSL REQUIRED)
frgcat_library(frgcat_tls src/tls frgcat_core OpenSSL::Crypto)

frgcat_library(frgcat_memory src/memory frgcat_receiver)
frgcat_library(frgcat_schedule src/schedule frgcat_core)
frgcat_library(frgcat_scan src/scan frgcat_memory frgcat_schedule)
include(${CMAKE_CURRENT_LIST_DIR}/WebLibraries.cmake)
if(FRGCAT_WEB)
  frgcat_library(frgcat_web src/web frgcat_station frgcat_net frgcat_scan frgcat_memory frgcat_audio
                 frgcat_web_libraries)
  frgcat_embed_page(frgcat_web)
  frgcat_library(frgcat_run src/run frgcat_app frgcat_memory frgcat_scan frgcat_schedule frgcat_rigctl frgcat_web
                 frgcat_tls)
  target_compile_definitions(frgcat_run PUBLIC FRGCAT_WEB=1)
else()
  frgcat_library(frgcat_run src/run frgcat_app frgcat_memory frgcat_scan frgcat_schedule frgcat_rigctl)
endif()
frgcat_library(frgcat_sim_lib sim frgcat_core)
