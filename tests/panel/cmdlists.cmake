orvane_add_test(test_cmd_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cmd_lists.cpp
  LIBS orvane_cmdlists)
