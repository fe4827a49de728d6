# The main thread's wake-ups for the liveness of 200 connections on Qt timers.
orvane_add_benchmark(bench_liveness SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_liveness.cpp
  LIBS orvane_connections_core orvane_platform_dbus Qt6::Core)
