orvane_add_benchmark(bench_automation SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_automation.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus)
target_compile_definitions(bench_automation PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>")
add_dependencies(bench_automation orvane)
