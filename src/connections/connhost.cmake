# The main window's connection side made and wired in one place, over the real DV player.
add_library(orvane_connections_host ${CMAKE_CURRENT_LIST_DIR}/ConnectionsHost.cpp)
target_include_directories(orvane_connections_host PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_connections_host PUBLIC orvane_connections_list orvane_sync_player
  orvane_connections_core)
