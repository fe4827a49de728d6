orvane_add_test(test_connection_params_reg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_params_reg.cpp
  LIBS orvane_conn_params_reg THREADED)
