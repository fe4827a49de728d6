orvane_add_benchmark(bench_monitor SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_monitor.cpp
  LIBS orvane_dv_picture orvane_dv_builtin_tape PkgConfig::FFMPEG)
