orvane_add_test(test_capture_tc SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_tc.cpp
  LIBS orvane_capture)
