# The window's connection pages over the connections host.
target_sources(orvane_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionParamsModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/ConnectionsPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptConnectionsPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/TimecodePanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Main_Connections.cpp
)
target_link_libraries(orvane_window PUBLIC orvane_panel_connections)
# The hiding helper the window owns: the connections' video-window rules.
target_link_libraries(orvane_window PUBLIC orvane_connections_hiding)
