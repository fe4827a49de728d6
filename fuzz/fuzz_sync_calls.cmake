orvane_add_fuzzer(fuzz_sync_calls ${CMAKE_CURRENT_LIST_DIR}/fuzz_sync_calls.cpp
  LIBS orvane_sync orvane_connections_core)
