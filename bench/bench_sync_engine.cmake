orvane_add_benchmark(bench_sync_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sync_engine.cpp
  LIBS orvane_sync)
