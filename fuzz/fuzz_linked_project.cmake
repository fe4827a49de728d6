orvane_add_fuzzer(fuzz_linked_project ${CMAKE_CURRENT_LIST_DIR}/fuzz_linked_project.cpp
  LIBS orvane_linkedproject)

# The full-size unterminated-attributes file with the values to save after it (the harness
# takes them from the last 32 bytes); see fuzz_xml.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/seeds/full_size.cmake)
orvane_full_size_seed(
  ${CMAKE_CURRENT_BINARY_DIR}/seeds/fuzz_linked_project/unterminated_attributes_1mib
  "Reel 1 project.00:00:00:00.shift")
if(NOT ORVANE_FUZZ AND ORVANE_TESTS)
  add_test(NAME fuzz_linked_project_full_size
    COMMAND fuzz_linked_project ${CMAKE_CURRENT_BINARY_DIR}/seeds/fuzz_linked_project 0)
  set_tests_properties(fuzz_linked_project_full_size PROPERTIES LABELS fuzz TIMEOUT 300)
endif()
