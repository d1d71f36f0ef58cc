# Installing Brisalven like any Debian tool: the program in bin/, its manual page in
# share/man/man1/, and a Debian package of both (cpack -G DEB, see scripts/package).
include(GNUInstallDirs)

# Debian ships manual pages and changelogs compressed; -n keeps the name and time stamp out of
# the archive, so that two builds of the same file give the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(brisalven_compressed source output comment)
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT ${comment}
    VERBATIM)
endfunction()

set(BRISALVEN_MAN_PAGE ${PROJECT_BINARY_DIR}/man/brisalven.1.gz)
brisalven_compressed(${PROJECT_SOURCE_DIR}/man/brisalven.1 ${BRISALVEN_MAN_PAGE}
                     "Compressing the manual page")

# The package's changelog names the version it packs; a version raised without a new entry
# would ship an old changelog.
set(BRISALVEN_CHANGELOG_SOURCE ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${BRISALVEN_CHANGELOG_SOURCE} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^brisalven \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with '${changelog_top}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
set(BRISALVEN_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.gz)
brisalven_compressed(${BRISALVEN_CHANGELOG_SOURCE} ${BRISALVEN_CHANGELOG} "Compressing the changelog")
add_custom_target(brisalven_compressed_docs DEPENDS ${BRISALVEN_MAN_PAGE} ${BRISALVEN_CHANGELOG})
# Built with the program, so that the program alone is ready to install.
add_dependencies(brisalven brisalven_compressed_docs)

install(TARGETS brisalven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BRISALVEN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's place for them: the licence in the machine-readable copyright format, and the
# changelog of a native package.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${BRISALVEN_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What the manual page sends a user to: the example house and the schemas of the JSON outputs.
install(FILES ${PROJECT_SOURCE_DIR}/docs/house.csv ${PROJECT_SOURCE_DIR}/docs/rooms.schema.json
              ${PROJECT_SOURCE_DIR}/docs/worksheet.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisalven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brisalven developers <brisalven@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cooling-load estimate of a room and the air conditioner it needs")
# Wrapped as Debian's tools show it: CPack puts each line on a line of its own.
set(CPACK_PACKAGE_DESCRIPTION
    "Brisalven asks a fixed sequence of questions about one room (doors, sunlit
windows by facing and shading, glass, walls, ceilings, floor, persons,
electrical equipment), multiplies each answer by a fixed heat-gain factor and
prints the total heat gain in B.T.U. per hour and the tonnage of the room air
conditioner. It runs full-screen in a text terminal, or reads its answers from
standard input when that is not a terminal.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_BRISALVEN_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/strip_as_debian.cmake)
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
