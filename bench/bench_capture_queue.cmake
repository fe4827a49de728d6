orvane_add_benchmark(bench_capture_queue SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_capture_queue.cpp
  LIBS orvane_capture_test_util)
