orvane_add_benchmark(bench_avi_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_avi_writer.cpp
  LIBS orvane_avigen orvane_avi_writer)
