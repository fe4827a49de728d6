orvane_add_fuzzer(fuzz_xml ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml.cpp LIBS orvane_xml)

# The full-size unterminated-attributes document, beside the corpus, run by a replay test of its
# own (see fuzz/corpus/fuzz_xml.options for why libFuzzer runs do not start from it).
include(${CMAKE_CURRENT_LIST_DIR}/seeds/full_size.cmake)
orvane_full_size_seed(${CMAKE_CURRENT_BINARY_DIR}/seeds/fuzz_xml/unterminated_attributes_1mib "")
if(NOT ORVANE_FUZZ AND ORVANE_TESTS)
  add_test(NAME fuzz_xml_full_size COMMAND fuzz_xml ${CMAKE_CURRENT_BINARY_DIR}/seeds/fuzz_xml 0)
  set_tests_properties(fuzz_xml_full_size PROPERTIES LABELS fuzz TIMEOUT 300)
endif()
