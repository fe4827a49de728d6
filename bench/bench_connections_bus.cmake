orvane_add_benchmark(bench_connections_bus SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_connections_bus.cpp
  LIBS orvane_connections_host orvane_connections_bus orvane_dv orvane_media_fixtures
  orvane_special_avi_fixture Qt6::Core Qt6::DBus)
