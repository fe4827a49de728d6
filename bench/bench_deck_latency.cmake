orvane_add_benchmark(bench_deck_latency SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_deck_latency.cpp
  LIBS orvane_connections_host orvane_connections_bus orvane_dv orvane_media_fixtures
       orvane_special_avi_fixture orvane_desktop_qt orvane_platform_dbus orvane_priority Qt6::Core Qt6::DBus)
