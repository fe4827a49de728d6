# The CPU of playing a file with the window shown and hidden, against a process part that only
# sends the same frames to the same kind of deck, and one that also shows two times per frame.
orvane_add_benchmark(bench_play_cpu SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_play_cpu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_main.cpp
  LIBS orvane_window orvane_media_fixtures orvane_special_avi_fixture)
