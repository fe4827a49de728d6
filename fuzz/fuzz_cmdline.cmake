orvane_add_fuzzer(fuzz_cmdline ${CMAKE_CURRENT_LIST_DIR}/fuzz_cmdline.cpp LIBS orvane_panel_start)
