orvane_add_benchmark(bench_splitter_seek
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_splitter_seek.cpp
  LIBS orvane_media orvane_media_fixtures PkgConfig::FFMPEG)
