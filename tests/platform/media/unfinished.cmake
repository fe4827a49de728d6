orvane_add_test(test_unfinished_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_unfinished_files.cpp
  LIBS orvane_media orvane_avi_writer orvane_media_fixtures orvane_test_support)

orvane_add_test(test_special_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_special_files.cpp
  LIBS orvane_media orvane_avi_writer orvane_dv THREADED)
