# Playback and the DV device list: their logic without widgets (orvane_play_logic, driven by
# tests without a display), and the pages and the window's part that forward to it.
add_library(orvane_play_logic
  ${CMAKE_CURRENT_LIST_DIR}/PlayControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDeviceList.cpp
)
target_include_directories(orvane_play_logic PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_play_logic PUBLIC orvane_panel_shell orvane_player orvane_dv)

target_sources(orvane_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/ControlAVIPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptDVDevicePage.cpp
)
target_link_libraries(orvane_window PUBLIC orvane_play_logic)
