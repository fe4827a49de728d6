# The system's priority path as an ordinary user meets it: a probe process of its own against
# a stand-in for the desktop's real-time service on a private system bus.
add_executable(orvane_priority_probe ${CMAKE_CURRENT_LIST_DIR}/priority_probe.cpp)
target_link_libraries(orvane_priority_probe PRIVATE orvane_priority Qt6::Core)
orvane_add_test(test_realtime_kit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_realtime_kit.cpp
  LIBS orvane_priority orvane_test_support Qt6::Core Qt6::DBus TIMEOUT 300)
target_compile_definitions(test_realtime_kit PRIVATE
  ORVANE_PRIORITY_PROBE="$<TARGET_FILE:orvane_priority_probe>"
  ORVANE_RTKIT_STANDIN="${CMAKE_CURRENT_LIST_DIR}/realtime_kit_standin.py")
add_dependencies(test_realtime_kit orvane_priority_probe)
