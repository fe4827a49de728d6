# Playback and the device list: the logic without a display, then the window offscreen.
orvane_add_test(test_play_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_play_control.cpp
  LIBS orvane_play_logic orvane_media_fixtures orvane_test_support THREADED)
