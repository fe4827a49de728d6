find_package(Qt6 REQUIRED COMPONENTS Test)
# The monitor window offscreen, the deck it follows a real virtual deck in a scratch folder.
orvane_add_test(test_monitor_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_monitor_window.cpp
    ${PROJECT_SOURCE_DIR}/tests/panel/qt_lsan.cpp
  LIBS orvane_monitor_window PkgConfig::FFMPEG Qt6::Test THREADED)
set_property(TEST test_monitor_window APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Qt is not instrumented: its event queue, which the watch posts to, is not ours to judge.
set_tests_properties(test_monitor_window PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
