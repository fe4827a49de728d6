orvane_add_fuzzer(fuzz_wild_match ${CMAKE_CURRENT_LIST_DIR}/fuzz_wild_match.cpp LIBS orvane_engine_window)
