add_library(orvane_media_fixtures ${CMAKE_CURRENT_LIST_DIR}/media_fixtures.cpp)
target_include_directories(orvane_media_fixtures PUBLIC ${PROJECT_SOURCE_DIR}/tests)

orvane_add_test(test_avi_splitter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avi_splitter.cpp
  LIBS orvane_media orvane_media_fixtures orvane_test_support THREADED)

orvane_add_test(test_riff_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_riff_reader.cpp
  LIBS orvane_media orvane_media_fixtures orvane_test_support THREADED)

orvane_add_test(test_dv_stream_format
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_stream_format.cpp
  LIBS orvane_media orvane_media_fixtures)
