orvane_add_test(test_dv_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_page.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_dv Qt6::Test)
set_property(TEST test_dv_page APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Not run under the race detector: the window's Qt objects share strings whose reference
# counts Qt updates in code the detector does not see, so it reports races that are not
# ours. The capture thread it drives is covered there by test_capture and test_capture_faults.
orvane_add_test(test_capture_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_controls.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_capture_test_util Qt6::Test TIMEOUT 300)
set_property(TEST test_capture_controls APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Qt is not instrumented: its event queue, which worker threads post to, is not ours to judge.
set_tests_properties(test_capture_controls PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
