# The fixture code is compiled in, so that the benchmark builds also without the tests.
orvane_add_benchmark(bench_splitter_seek
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_splitter_seek.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/media/media_fixtures.cpp
  LIBS orvane_media PkgConfig::FFMPEG)
