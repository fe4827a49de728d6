orvane_add_fuzzer(fuzz_timecode ${CMAKE_CURRENT_LIST_DIR}/fuzz_timecode.cpp LIBS orvane_engine)
