orvane_add_test(test_dv_splitter SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_splitter.cpp
  LIBS orvane_capture_media orvane_dv orvane_media_fixtures orvane_test_support THREADED)
orvane_add_test(test_capture_queue SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_queue.cpp
  LIBS orvane_capture_media THREADED)
