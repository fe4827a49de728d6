orvane_add_test(test_hidevw
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hidevw.cpp
  LIBS orvane_hidevw orvane_wm_fixture orvane_x11 THREADED)
orvane_add_test(test_connection_window_hiding
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_window_hiding.cpp
  LIBS orvane_connections_hiding)
