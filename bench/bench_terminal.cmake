# The fixture code is compiled in, so that the benchmark builds also without the tests.
orvane_add_benchmark(bench_terminal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_terminal.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/media/media_fixtures.cpp
  LIBS orvane_player orvane_dv orvane_priority PkgConfig::FFMPEG)
