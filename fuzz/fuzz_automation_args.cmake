orvane_add_fuzzer(fuzz_automation_args ${CMAKE_CURRENT_LIST_DIR}/fuzz_automation_args.cpp
  LIBS orvane_connections_bus)
