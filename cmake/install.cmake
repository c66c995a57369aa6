# Installation, the Debian package and the man pages.
#
#   cmake --install build/release --prefix /usr       the programs, pages, recordings, README
#   cmake --build build/release --target package      build/release/orvalisview_*.deb
#
# The man pages are written in scdoc (docs/man/*.scd) and turned into roff at build time.

# Debian names the documentation directory after the package, not the CMake project.
set(CMAKE_INSTALL_DOCDIR "share/doc/orvalisview" CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)

# --- Man pages -------------------------------------------------------------------------------
find_program(ORV_SCDOC scdoc)
if(NOT ORV_SCDOC)
  message(FATAL_ERROR "scdoc not found: the man pages in docs/man/ are built with it. "
    "Install the Debian package scdoc (scripts/deps.sh does), or give -DORV_SCDOC=/path/to/scdoc.")
endif()

set(ORV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ORV_MAN_PAGES orvalisview.1 orvalis-ctl.1 orvalis-touch.1 orvalisview-settings.5)
set(orv_man_outputs)
foreach(page ${ORV_MAN_PAGES})
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.scd)
  set(versioned ${ORV_MAN_DIR}/${page}.scd)
  set(roff ${ORV_MAN_DIR}/${page})
  # The pages carry the project version in their footer.
  configure_file(${source} ${versioned} @ONLY)
  # scdoc leaves hyphenation on after .TH; identifiers such as GestInfoDblSelect_Y must
  # not be split across lines, so the page turns it off.
  add_custom_command(OUTPUT ${roff} ${roff}.gz
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3.tmp\" && sed '/^\\.TH /a .nh' \"$3.tmp\" > \"$3\" && rm -f \"$3.tmp\" && gzip -9nc \"$3\" > \"$3.gz\""
      scdoc ${ORV_SCDOC} ${versioned} ${roff}
    DEPENDS ${versioned}
    COMMENT "Man page ${page}"
    VERBATIM)
  list(APPEND orv_man_outputs ${roff} ${roff}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man ALL DEPENDS ${orv_man_outputs})

# --- Install rules ---------------------------------------------------------------------------
install(TARGETS orvalisview orvalis-ctl orvalis-touch
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The viewer's module, where the orvalisview executable looks for it: ../lib/orvalisview/
# beside its own directory.
install(TARGETS orvalisview-viewer LIBRARY DESTINATION lib/orvalisview)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/data/recordings)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/recordings/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvalisview/recordings)
endif()

# --- Debian package --------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalisview)
set(CPACK_PACKAGE_VENDOR "OrvalisView developers")
set(CPACK_PACKAGE_CONTACT "OrvalisView developers <orvalisview@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch and gesture visualiser for bringing up touch screens")
set(CPACK_PACKAGE_DESCRIPTION
  "OrvalisView shows every gesture the gesture engine delivers, draws it in one of\n"
  "five display modes and prints statistics per gesture session. With its companion\n"
  "tool orvalis-touch it also draws, dumps and checks a touch driver's raw contacts\n"
  "(repeated contact ids, missing or out-of-range contact sizes), read from a live\n"
  "evdev device or from evemu recordings. orvalis-ctl drives a running instance.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvalisview)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The shared libraries come from dpkg-shlibdeps; the font is loaded by name at run time,
# and so is SDL (dlopen when the SDL display opens), which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "evemu-tools, xvfb")
include(CPack)

# --- Tests of the pages ----------------------------------------------------------------------
if(NOT ORV_FUZZ)
  foreach(page ${ORV_MAN_PAGES})
    add_test(NAME man_renders_${page}
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/man/check_render.sh ${ORV_MAN_DIR}/${page})
    set_tests_properties(man_renders_${page} PROPERTIES LABELS man)
  endforeach()
  add_test(NAME man_settings_values
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/man/check_settings_page.sh
      $<TARGET_FILE:orvalisview> ${ORV_MAN_DIR}/orvalisview-settings.5)
  add_test(NAME man_options
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/man/check_options.sh
      $<TARGET_FILE:orvalisview> ${ORV_MAN_DIR}/orvalisview.1
      $<TARGET_FILE:orvalis-ctl> ${ORV_MAN_DIR}/orvalis-ctl.1
      $<TARGET_FILE:orvalis-touch> ${ORV_MAN_DIR}/orvalis-touch.1)
  set_tests_properties(man_settings_values man_options PROPERTIES LABELS man)
endif()
