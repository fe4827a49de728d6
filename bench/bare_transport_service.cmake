# The anchor of bench_receive_rate: a bare QtDBus service with the program's bus name, object
# and members, answering every call at once.
add_executable(bare_transport_service ${CMAKE_CURRENT_LIST_DIR}/bare_transport_service.cpp)
target_link_libraries(bare_transport_service PRIVATE orvane_connections_core Qt6::Core Qt6::DBus)
