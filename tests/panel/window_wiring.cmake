# The real window's controls, each to where it acts: the real player, the connections host and
# the virtual deck, offscreen.
orvane_add_test(test_window_wiring
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_wiring.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_special_avi_fixture orvane_media_fixtures orvane_test_support Qt6::Test
  THREADED TIMEOUT 180)
set_property(TEST test_window_wiring APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Qt is not instrumented: the threads of its own (the file dialog's) are not ours to judge.
set_tests_properties(test_window_wiring PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
