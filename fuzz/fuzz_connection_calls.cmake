orvane_add_fuzzer(fuzz_connection_calls ${CMAKE_CURRENT_LIST_DIR}/fuzz_connection_calls.cpp
  LIBS orvane_connections_list)
target_include_directories(fuzz_connection_calls PRIVATE ${PROJECT_SOURCE_DIR}/tests)
