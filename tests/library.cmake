# The doors of the library: the C interface from an installed prefix, the Python module, the
# command, on the same fixtures. They install the build, so they take turns with the install
# checks.
add_test(NAME library.doors
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/doors.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(library.doors PROPERTIES TIMEOUT 120 RESOURCE_LOCK brisalven_install_manifest)
add_test(NAME library.api_examples
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/api_examples.sh ${CMAKE_COMMAND}
                 ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(library.api_examples PROPERTIES TIMEOUT 120 RESOURCE_LOCK brisalven_install_manifest)

# The JavaScript module, from the web build that the browser tests make (tests/browser.cmake):
# the same fixtures through it, its docs/api.md example, and what npm packs of it.
if(DEFINED BRISALVEN_WEB_BUILD)
  set(module_dir ${BRISALVEN_WEB_BUILD}/module)
  add_test(NAME library.javascript_door
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/doors.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${module_dir})
  add_test(NAME library.javascript_example
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/api_examples.sh ${CMAKE_COMMAND}
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${module_dir})
  set_tests_properties(library.javascript_door library.javascript_example PROPERTIES
                       TIMEOUT 120 RESOURCE_LOCK brisalven_install_manifest
                       FIXTURES_REQUIRED browser_site LABELS browser)
  # npm comes with Node where Node is not Debian's; left out where it is missing.
  find_program(NPM_PROGRAM npm)
  if(NPM_PROGRAM)
    add_test(NAME library.javascript_package
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/library/javascript_package.sh ${module_dir})
    set_tests_properties(library.javascript_package PROPERTIES
                         TIMEOUT 120 FIXTURES_REQUIRED browser_site LABELS browser)
  else()
    message(STATUS "npm missing: the JavaScript module's package check is left out")
  endif()
endif()
