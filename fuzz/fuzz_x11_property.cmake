orvane_add_fuzzer(fuzz_x11_property ${CMAKE_CURRENT_LIST_DIR}/fuzz_x11_property.cpp
  LIBS orvane_x11_property)
