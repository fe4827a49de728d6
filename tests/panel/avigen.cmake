# The special AVI page: its logic without a display, then the page and the question (offscreen).
orvane_add_test(test_avigen_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avigen_page.cpp
  LIBS orvane_avigen_page orvane_media_fixtures THREADED
  ROOT_CASES AVIGenPage.TargetsThatCannotBeWritten)

find_package(Qt6 REQUIRED COMPONENTS Test)
orvane_add_test(test_avigen_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avigen_window.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_media_fixtures Qt6::Test)
set_property(TEST test_avigen_window APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# Qt is not instrumented: its file dialog's threads and its event queue are not ours to judge.
set_tests_properties(test_avigen_window PROPERTIES ENVIRONMENT_MODIFICATION
  "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1")
