orvane_add_benchmark(bench_connection_params
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_connection_params.cpp LIBS orvane_conn_params_reg)
