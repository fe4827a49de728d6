orvane_add_fuzzer(fuzz_dv_audio ${CMAKE_CURRENT_LIST_DIR}/fuzz_dv_audio.cpp LIBS orvane_avi_writer)
