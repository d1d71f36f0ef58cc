# Run by CPack on the staged files: strips the program and the shared library as dh_strip does,
# the compiler's .comment and .note sections included, which a plain strip leaves in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK ${file} OR NOT file MATCHES "/bin/[^/]+$|\\.so\\.[0-9.]+$")
    continue()
  endif()
  execute_process(COMMAND ${CPACK_BRISALVEN_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${file}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
