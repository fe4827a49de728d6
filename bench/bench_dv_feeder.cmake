orvane_add_benchmark(bench_dv_feeder SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_dv_feeder.cpp LIBS orvane_dv)
