orvane_add_test(test_avigen2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avigen2.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/media/avi_test_reader.cpp
  LIBS orvane_avigen THREADED)
