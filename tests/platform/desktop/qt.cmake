orvane_add_test(test_qt_message_loop SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_qt_message_loop.cpp
  LIBS orvane_desktop_qt orvane_logging THREADED)
orvane_add_test(test_filter_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filter_catalog.cpp
  LIBS orvane_filter_catalog)
