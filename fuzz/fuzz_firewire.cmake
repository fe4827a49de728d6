orvane_add_fuzzer(fuzz_firewire ${CMAKE_CURRENT_LIST_DIR}/fuzz_firewire.cpp LIBS orvane_dv)
# The fake bus the FireWire tests drive the backend with.
target_include_directories(fuzz_firewire PRIVATE ${PROJECT_SOURCE_DIR}/tests)
