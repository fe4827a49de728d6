orvane_add_test(test_cmd_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cmd_lists.cpp
  LIBS orvane_cmdlists)
orvane_add_test(test_main_cmd
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_cmd.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
set_property(TEST test_main_cmd APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
