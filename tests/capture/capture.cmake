orvane_add_test(test_capture_tc SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_tc.cpp
  LIBS orvane_capture)

add_library(orvane_capture_test_util ${CMAKE_CURRENT_LIST_DIR}/capture_test_util.cpp)
target_include_directories(orvane_capture_test_util PUBLIC ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvane_capture_test_util PUBLIC orvane_capture orvane_media
  orvane_media_fixtures)

orvane_add_test(test_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture.cpp
  LIBS orvane_capture_test_util THREADED TIMEOUT 900)
