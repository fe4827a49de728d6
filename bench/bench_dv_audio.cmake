orvane_add_benchmark(bench_dv_audio SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_dv_audio.cpp LIBS orvane_media)
