# The settings file's problems on the real window's status line, and the bounded rows on disk.
orvane_add_test(test_settings_problems_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings_problems_window.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
set_property(TEST test_settings_problems_window APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
