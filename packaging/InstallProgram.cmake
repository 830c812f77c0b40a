# Where the programs and what they read beside themselves are installed, and the rule that
# installs a program there. The folder is the package's own, not the architecture's library
# folder: the programs find their data relative to themselves.
include(GNUInstallDirs)
set(VARIRER_PROGRAM_INSTALL_DIR lib/varirer)

# varirer_install_program(TARGET [LINK]): the program in the program folder; LINK also links it
# from the command path, for programs people start by name.
function(varirer_install_program target)
  cmake_parse_arguments(P "LINK" "" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${VARIRER_PROGRAM_INSTALL_DIR})
  if(P_LINK)
    install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E create_symlink ../${VARIRER_PROGRAM_INSTALL_DIR}/${target}
  \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target})")
  endif()
endfunction()
