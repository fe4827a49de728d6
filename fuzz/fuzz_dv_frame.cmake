orvane_add_fuzzer(fuzz_dv_frame ${CMAKE_CURRENT_LIST_DIR}/fuzz_dv_frame.cpp LIBS orvane_dv)
