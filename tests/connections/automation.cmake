orvane_add_test(test_connection_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_records.cpp
  LIBS orvane_connections_core THREADED)
orvane_add_test(test_orvane_transport SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_orvane_transport.cpp
  LIBS orvane_connections_bus)

# A client of the automation interface in its own process, as the filters are.
# It can open a window of its own on $DISPLAY, as an editor's video window.
pkg_check_modules(X11_TEST_CLIENT REQUIRED IMPORTED_TARGET x11)
add_executable(orvane_test_client ${CMAKE_CURRENT_LIST_DIR}/orvane_test_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvane_test_client_window.cpp)
target_include_directories(orvane_test_client PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvane_test_client PRIVATE orvane_connections_core Qt6::Core Qt6::DBus
  PkgConfig::X11_TEST_CLIENT)

orvane_add_test(test_orvane_transport_bus
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_orvane_transport_bus.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus TIMEOUT 120)
target_compile_definitions(test_orvane_transport_bus PRIVATE
  ORVANE_PROGRAM="$<TARGET_FILE:orvane>" ORVANE_TEST_CLIENT="$<TARGET_FILE:orvane_test_client>"
  ORVANE_INTERFACE_XML="${ORVANE_INTERFACE_XML}")
add_dependencies(test_orvane_transport_bus orvane orvane_test_client orvane_interface_xml_file)

orvane_add_test(test_connection_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_list.cpp
  LIBS orvane_connections_list)
# Hellos on real files: the generator writes the special AVIs on a thread of its own.
orvane_add_test(test_connection_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_files.cpp
  LIBS orvane_connections_list orvane_avigen orvane_media_fixtures THREADED)
