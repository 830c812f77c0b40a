# The timeline grid, coordinate pane, animation list and dialog rules without a window.
add_library(editor_panes STATIC
  panes/AnimationList.cpp
  panes/DecimalText.cpp
  panes/DialogFields.cpp
  panes/SelectedValues.cpp
  timeline/BalloonCell.cpp
  timeline/GridPaint.cpp
  timeline/TimeLineGrid.cpp
  timeline/TimeLineMouse.cpp
)
target_link_libraries(editor_panes PUBLIC editor_commands engine engine_audio scene platform)
