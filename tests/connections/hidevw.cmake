orvane_add_test(test_hidevw
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hidevw.cpp
  LIBS orvane_hidevw orvane_wm_fixture orvane_x11 THREADED)
