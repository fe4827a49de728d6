# The DV terminal and the player: a file through the media filters to a DV device.
add_library(orvane_player
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_DVPlayer.cpp
)
target_include_directories(orvane_player PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_player PUBLIC orvane_engine orvane_engine_media orvane_media orvane_desktop orvane_timers)
