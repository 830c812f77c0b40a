# The editor program: application, main window, document and 3D view over the commands.
add_executable(Varirer
  ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CModelReadProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVarirerApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVarirerDoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVarirerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockIndicators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecoveryKeeper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SilentSoundNotice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
)
find_package(X11 REQUIRED)
target_link_libraries(Varirer PRIVATE editor_panes_shell editor_export_shell editor_video_shell
                      editor_commands editor_document qt_shell
                      Qt6::Widgets Qt6::OpenGLWidgets X11::X11)
if(TARGET donottouch)
  add_dependencies(Varirer donottouch)
endif()
set(VARIRER_EDITOR_HELP ${CMAKE_CURRENT_LIST_DIR}/../help/Varirer.html)
# The help page's pictures (made by tools/guide/take_screenshots.py) go beside it.
set(VARIRER_EDITOR_HELP_PICTURES ${CMAKE_CURRENT_LIST_DIR}/../help/VarirerHelp)
add_custom_command(TARGET Varirer POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VARIRER_EDITOR_HELP} ${VARIRER_BIN_DIR}/Varirer.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VARIRER_EDITOR_HELP_PICTURES}
          ${VARIRER_BIN_DIR}/VarirerHelp)

# Installed beside the Player and its data; the document file type registered with the desktop.
varirer_install_program(Varirer LINK)
install(FILES ${VARIRER_EDITOR_HELP} DESTINATION ${VARIRER_PROGRAM_INSTALL_DIR})
install(DIRECTORY ${VARIRER_EDITOR_HELP_PICTURES} DESTINATION ${VARIRER_PROGRAM_INSTALL_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../desktop/varirer-editor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../desktop/varirer-editor.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
