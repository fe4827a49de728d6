orvane_add_test(test_terminal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_terminal.cpp
  LIBS orvane_player orvane_dv orvane_media_fixtures orvane_test_support THREADED)
orvane_add_test(test_player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_player.cpp
  LIBS orvane_player orvane_dv orvane_media_fixtures THREADED)
