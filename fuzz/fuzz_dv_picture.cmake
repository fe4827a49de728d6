orvane_add_fuzzer(fuzz_dv_picture ${CMAKE_CURRENT_LIST_DIR}/fuzz_dv_picture.cpp LIBS orvane_dv_picture)
