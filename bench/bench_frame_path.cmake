orvane_add_benchmark(bench_frame_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frame_path.cpp LIBS orvane_engine)
