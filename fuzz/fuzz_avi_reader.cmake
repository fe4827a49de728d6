orvane_add_fuzzer(fuzz_avi_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_avi_reader.cpp LIBS orvane_media)
