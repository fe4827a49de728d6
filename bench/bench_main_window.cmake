orvane_add_benchmark(bench_main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_main.cpp
  LIBS orvane_window)
