orvane_add_fuzzer(fuzz_settings_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_file.cpp LIBS orvane_settings)
