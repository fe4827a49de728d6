orvane_add_test(test_capture_tc SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_tc.cpp
  LIBS orvane_capture)

add_library(orvane_capture_test_util ${CMAKE_CURRENT_LIST_DIR}/capture_test_util.cpp)
target_include_directories(orvane_capture_test_util PUBLIC ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvane_capture_test_util PUBLIC orvane_capture orvane_media
  orvane_media_fixtures)

orvane_add_test(test_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture.cpp
  LIBS orvane_capture_test_util THREADED TIMEOUT 900
  ROOT_CASES CaptureTest.AFullDisk*:CaptureTest.AFileThatMayNotBeMade*)

add_executable(capture_child ${CMAKE_CURRENT_LIST_DIR}/capture_child.cpp)
target_link_libraries(capture_child PRIVATE orvane_capture_test_util)
orvane_add_test(test_capture_faults SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_faults.cpp
  LIBS orvane_capture_test_util THREADED TIMEOUT 900)
target_compile_definitions(test_capture_faults PRIVATE
  CAPTURE_CHILD="$<TARGET_FILE:capture_child>")
add_dependencies(test_capture_faults capture_child)

orvane_add_test(test_capture_file_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_file_name.cpp
  LIBS orvane_capture_naming)

orvane_add_test(test_capture_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_page.cpp
  LIBS orvane_capture_page)
