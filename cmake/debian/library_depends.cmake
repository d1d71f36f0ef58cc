# Read by CPack (CPACK_PROJECT_CONFIG_FILE): the library package's dependencies, as
# dpkg-shlibdeps finds them in the built library. CPack's own search would also give the
# package maintainer scripts that call ldconfig, which Debian's ldconfig trigger replaces.
if(CPACK_BRISALVEN_SHLIBDEPS AND NOT CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS)
  set(work ${CPACK_BRISALVEN_BUILD_DIR}/debian-library)
  file(MAKE_DIRECTORY ${work}/debian)
  file(WRITE ${work}/debian/control "")
  execute_process(COMMAND ${CPACK_BRISALVEN_SHLIBDEPS} -O ${CPACK_BRISALVEN_LIBRARY_FILE}
                  WORKING_DIRECTORY ${work}
                  OUTPUT_VARIABLE found
                  ERROR_VARIABLE problems
                  RESULT_VARIABLE failed)
  if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps on the library: ${problems}")
  endif()
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
