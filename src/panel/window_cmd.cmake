# The window's command lists, custom buttons, On/Off switch and hot key.
target_sources(orvane_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainCmdParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptCmdPage.cpp
)
target_link_libraries(orvane_window PUBLIC orvane_cmdlists orvane_hotkey_qt orvane_panel_connections)
