orvane_add_fuzzer(fuzz_linked_project ${CMAKE_CURRENT_LIST_DIR}/fuzz_linked_project.cpp
  LIBS orvane_linkedproject)
