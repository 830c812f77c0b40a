# The panes and dialogs around the 3D view: the timeline grid and pane, the coordinate pane, the
# animation list, and the words, settings and script dialogs.
add_library(editor_panes_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/panes/CAnimationView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CCoordinateView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CJavaScriptDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CSettingDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CTimeLineCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CTimeLineView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CWordsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/GridReplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/PaneLook.cpp
)
target_link_libraries(editor_panes_shell PUBLIC editor_panes Qt6::Widgets)
target_compile_definitions(editor_panes_shell PUBLIC VARIRER_HAVE_PANES)
