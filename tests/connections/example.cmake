# The example client of docs/automation.md (Debian's python3 with python3-dbus) against the real
# program on a private session bus, its built-in virtual deck publishing the frame it shows.
orvane_add_test(test_example_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_example_client.cpp
  LIBS orvane_special_avi_fixture orvane_media_fixtures Qt6::Core Qt6::DBus TIMEOUT 300)
target_compile_definitions(test_example_client PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
  ORVANE_EXAMPLE_CLIENT="${PROJECT_SOURCE_DIR}/examples/automation_client.py")
add_dependencies(test_example_client orvane)
