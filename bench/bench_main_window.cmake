orvane_add_benchmark(bench_main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_main_window.cpp
  LIBS orvane_window)
