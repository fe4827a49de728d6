orvane_add_benchmark(bench_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_capture.cpp
  LIBS orvane_capture_test_util)
