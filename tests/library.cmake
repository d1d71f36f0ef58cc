# The doors of the library: the C interface from an installed prefix, the Python module, the
# command, on the same fixtures. They install the build, so they take turns with the install
# checks.
add_test(NAME library.doors
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/doors.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(library.doors PROPERTIES TIMEOUT 120 RESOURCE_LOCK brisalven_install_manifest)
