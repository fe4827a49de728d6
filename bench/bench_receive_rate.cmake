# One editor calling back to back: the program with its window shown against a bare QtDBus
# service with the same members (its anchor, a program of its own).
add_executable(bare_transport_service ${CMAKE_CURRENT_LIST_DIR}/bare_transport_service.cpp)
target_link_libraries(bare_transport_service PRIVATE orvane_connections_core Qt6::Core Qt6::DBus)
orvane_add_benchmark(bench_receive_rate SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_receive_rate.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus)
target_compile_definitions(bench_receive_rate PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
  ORVANE_BARE_SERVICE="$<TARGET_FILE:bare_transport_service>")
add_dependencies(bench_receive_rate orvane bare_transport_service)
