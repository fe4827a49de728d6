# One editor calling back to back: the program with its window shown against a bare QtDBus
# service with the same members (bare_transport_service, its anchor).
orvane_add_benchmark(bench_receive_rate SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_receive_rate.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus)
target_compile_definitions(bench_receive_rate PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
  ORVANE_BARE_SERVICE="$<TARGET_FILE:bare_transport_service>")
add_dependencies(bench_receive_rate orvane bare_transport_service)
