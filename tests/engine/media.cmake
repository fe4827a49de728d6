orvane_add_test(test_dsf_util_media
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dsf_util_media.cpp
  LIBS orvane_engine_media orvane_media_fixtures)
