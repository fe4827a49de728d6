# The connection side end to end: client processes on a private session bus, the real player
# on the virtual deck. Not run under the race detector, like the other bus test: with the
# processes Qt spawns and the threads of Qt and libdbus (not built for it) in the process, it
# reports races on correctly locked memory. The player's threads are judged there by the sync
# and player tests.
orvane_add_test(test_connections_bus_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connections_bus_e2e.cpp
  LIBS orvane_connections_host orvane_connections_bus orvane_dv orvane_media_fixtures
  orvane_special_avi_fixture Qt6::Core Qt6::DBus TIMEOUT 180)
target_compile_definitions(test_connections_bus_e2e PRIVATE
  ORVANE_TEST_CLIENT="$<TARGET_FILE:orvane_test_client>")
add_dependencies(test_connections_bus_e2e orvane_test_client)
