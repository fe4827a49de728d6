orvane_add_test(test_dv_splitter SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_splitter.cpp
  LIBS orvane_capture_media orvane_dv orvane_media_fixtures orvane_test_support THREADED)
