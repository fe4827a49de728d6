orvane_add_test(test_sync_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sync_engine.cpp
  LIBS orvane_sync orvane_connections_core)
orvane_add_test(test_timecodes SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_timecodes.cpp
  LIBS orvane_sync orvane_connections_core)
orvane_add_test(test_connection_params SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_params.cpp
  LIBS orvane_sync)
orvane_add_test(test_sync_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sync_player.cpp
  LIBS orvane_sync_player orvane_connections_core orvane_dv orvane_media_fixtures THREADED)
