# Installing Brisalven like any Debian tool: the program in bin/, its manual page in
# share/man/man1/, the C library with its header and pkg-config file, and Debian packages of
# them and of the Python module (cpack -G DEB, see scripts/package).
include(GNUInstallDirs)
# The library where Debian puts its own, in the folder of its architecture, under any prefix
# (GNUInstallDirs does so only under /usr).
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()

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

# The library for other programs: the shared library alone (libbrisalven1), and what a program
# is built with (libbrisalven-dev): the header, the pkg-config file and the link name.
install(TARGETS brisalven_library
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# Found from where it lies, so that a prefix the build was not configured for (a temporary one)
# finds its own header and library.
file(RELATIVE_PATH BRISALVEN_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" BRISALVEN_PC_TO_PREFIX "${BRISALVEN_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/platform/library/brisalven.pc.in
               ${PROJECT_BINARY_DIR}/brisalven.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/brisalven.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
# The Python module (python3-brisalven), in the folder of Debian's python3 for modules of every
# version: for the package only, as another prefix has a python3 of its own.
install(FILES ${PROJECT_SOURCE_DIR}/python/brisalven/__init__.py
        DESTINATION lib/python3/dist-packages/brisalven COMPONENT python EXCLUDE_FROM_ALL)
foreach(package_component libbrisalven1:library libbrisalven-dev:development
        python3-brisalven:python)
  string(REPLACE ":" ";" package_component ${package_component})
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  set(exclude "")
  if(component STREQUAL "python")
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${BRISALVEN_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} ${exclude})
endforeach()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisalven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brisalven developers <brisalven@example.org>")
# Each package's summary is the first line of its description (CPack would put one summary
# before them all).
set(BRISALVEN_PACKAGE_SUMMARY "cooling-load estimate of a room and the air conditioner it needs")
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

# Four packages: the program (brisalven), the library (libbrisalven1, named after its soname),
# what programs are built with (libbrisalven-dev) and the Python module (python3-brisalven).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified library development python)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME brisalven)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libbrisalven${BRISALVEN_SOVERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libbrisalven-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libbrisalven${BRISALVEN_SOVERSION} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${BRISALVEN_PACKAGE_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "cooling-load estimate of a room, for other programs
libbrisalven is the engine of the brisalven program as a C library: it
estimates one room from its answers (by key, or as the lines a pipe would
type) and gives the worksheet as JSON text in the program's own digits, or
runs a batch of rooms from CSV text, a record at a time.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "cooling-load estimate of a room, for other programs (development files)
libbrisalven is the engine of the brisalven program as a C library. This
package holds what a program is built with: the header brisalven.h, the
pkg-config file and the link to the library.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-brisalven)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, libbrisalven${BRISALVEN_SOVERSION} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "cooling-load estimate of a room, for other programs (Python 3 module)
The Python module brisalven runs the engine of the brisalven program through
libbrisalven: estimate() gives a room's worksheet as a dict from its answers
by key or as typed lines, rooms() each room of a batch from a CSV file.")
# The library's symbols, each with the version that brought it (to be raised with the
# interface), its shlibs entry and the ldconfig trigger; its dependencies as
# cmake/debian/library_depends.cmake finds them.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/symbols
    ${PROJECT_SOURCE_DIR}/cmake/debian/shlibs ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  set(CPACK_BRISALVEN_SHLIBDEPS ${DPKG_SHLIBDEPS_EXECUTABLE})
else()
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
set(CPACK_BRISALVEN_BUILD_DIR ${PROJECT_BINARY_DIR})
get_target_property(library_dir brisalven_library BINARY_DIR)
set(CPACK_BRISALVEN_LIBRARY_FILE ${library_dir}/libbrisalven.so.${BRISALVEN_SOVERSION})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/library_depends.cmake)

include(CPack)
