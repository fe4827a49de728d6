# Capture in the window offscreen: one virtual deck for play and capture, its failures.
orvane_add_test(test_capture_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_window.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_capture_test_util orvane_test_support Qt6::Test THREADED TIMEOUT 600
  ROOT_CASES CaptureWindow.ADiskThatTakesNoMoreNamesItsCauseInRed)
set_property(TEST test_capture_window test_capture_window.root APPEND PROPERTY ENVIRONMENT
  QT_QPA_PLATFORM=offscreen)
set_tests_properties(test_capture_window PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
