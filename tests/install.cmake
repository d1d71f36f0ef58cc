# Install checks: each installs the build into a temporary prefix with `cmake --install` and
# checks what a user gets there. They share the build's install manifest, so they take turns.
foreach(check manual_page piped_run command_line output_errors debian_package)
  add_test(NAME install.${check}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/${check}.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR})
  set_tests_properties(install.${check} PROPERTIES TIMEOUT 120 RESOURCE_LOCK brisalven_install_manifest)
endforeach()

# The package as scripts/package builds it, in a build folder of its own.
add_test(NAME install.hardened_package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/hardened_package.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(install.hardened_package PROPERTIES TIMEOUT 300)
