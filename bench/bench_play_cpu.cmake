# The CPU of playing a file with the window shown, against a process part that only sends the
# same frames to the same kind of deck.
orvane_add_benchmark(bench_play_cpu SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_play_cpu.cpp
  LIBS orvane_window orvane_media_fixtures orvane_special_avi_fixture)
