# The main window with its connections host (offscreen).
orvane_add_test(test_window_connections
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_connections.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_media_fixtures Qt6::Test)
set_property(TEST test_window_connections APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
