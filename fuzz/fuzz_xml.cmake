orvane_add_fuzzer(fuzz_xml ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml.cpp LIBS orvane_xml)
