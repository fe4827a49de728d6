orvane_add_fuzzer(fuzz_virtual_tape ${CMAKE_CURRENT_LIST_DIR}/fuzz_virtual_tape.cpp LIBS orvane_dv)
