# The panes and dialogs around the 3D view: the coordinate pane, the animation list, and the
# words, settings and script dialogs in panes/; the timeline grid and pane in timeline/; the
# factory that makes the three panes and joins them.
add_library(editor_panes_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PaneFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CAnimationView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CCoordinateView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CJavaScriptDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CSettingDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/CWordsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panes/PaneLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/CTimeLineCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/CTimeLineView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/GridReplay.cpp
)
target_link_libraries(editor_panes_shell PUBLIC editor_panes Qt6::Widgets)
