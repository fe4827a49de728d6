# Playback and the device list: the logic without a display, then the window offscreen.
orvane_add_test(test_play_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_play_control.cpp
  LIBS orvane_play_logic orvane_media_fixtures orvane_test_support THREADED)

orvane_add_test(test_play_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_play_window.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_media_fixtures orvane_special_avi_fixture orvane_test_support Qt6::Test
  THREADED TIMEOUT 120)
set_property(TEST test_play_window APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Qt is not instrumented: the threads of its own (the file dialog's) are not ours to judge.
set_tests_properties(test_play_window PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
