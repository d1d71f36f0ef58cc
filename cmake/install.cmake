# Installing Brisalven like any Debian tool: the program in bin/, its manual page in
# share/man/man1/, and a Debian package of both (cpack -G DEB, see scripts/package).
include(GNUInstallDirs)

# Debian ships manual pages compressed; -n keeps the name and time stamp out of the archive,
# so that two builds of the same page give the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(BRISALVEN_MAN_PAGE ${PROJECT_BINARY_DIR}/man/brisalven.1.gz)
add_custom_command(
  OUTPUT ${BRISALVEN_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${PROJECT_SOURCE_DIR}/man/brisalven.1 > ${BRISALVEN_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/man/brisalven.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(brisalven_man_page ALL DEPENDS ${BRISALVEN_MAN_PAGE})

install(TARGETS brisalven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BRISALVEN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisalven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brisalven developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cooling-load estimate of a room and the air conditioner it needs")
set(CPACK_PACKAGE_DESCRIPTION
    "Brisalven asks a fixed sequence of questions about one room (doors, sunlit windows by facing \
and shading, glass, walls, ceilings, floor, persons, electrical equipment), multiplies each answer \
by a fixed heat-gain factor and prints the total heat gain in B.T.U. per hour and the tonnage of \
the room air conditioner. It runs full-screen in a text terminal, or reads its answers from \
standard input when that is not a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The run-time libraries (ncursesw and the C++ library) as the installed ones name themselves;
# without dpkg-shlibdeps the names are given here.
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
find_program(FILE_EXECUTABLE file)
if(DPKG_SHLIBDEPS_EXECUTABLE AND FILE_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()

include(CPack)
