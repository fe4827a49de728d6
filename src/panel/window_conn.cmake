# The window's connection pages over the connections host.
target_sources(orvane_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionParamsModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/ConnectionsPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptConnectionsPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/TimecodePanel.cpp
)
target_link_libraries(orvane_window PUBLIC orvane_panel_connections)
# The hiding helper the program owns: the connections' video-window rules.
target_link_libraries(orvane_window PUBLIC orvane_connections_hiding)
