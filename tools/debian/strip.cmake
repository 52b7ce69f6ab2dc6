# Run by cpack before it packs the staged tree: every command loses its symbols and the
# compiler's notes (.comment, .note), as dh_strip does for Debian's own packages.
file(GLOB commands ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/* ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/*)
if(NOT commands)
  message(FATAL_ERROR "strip.cmake: no commands under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(command ${commands})
  execute_process(COMMAND ${CPACK_OX_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
                          ${command} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip.cmake: strip failed on ${command}")
  endif()
endforeach()
