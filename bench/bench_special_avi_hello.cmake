# A hello's file reading on a special AVI with a hostile OpenDML super index. The fixture code is
# compiled in, so that the benchmark builds also without the tests.
orvane_add_benchmark(bench_special_avi_hello
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_special_avi_hello.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/media/media_fixtures.cpp
  LIBS orvane_connections_list)
