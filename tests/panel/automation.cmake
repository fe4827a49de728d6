orvane_add_test(test_orvane_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_orvane_config.cpp
  LIBS orvane_panel_start)

orvane_add_test(test_program_start SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_program_start.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus TIMEOUT 180)
target_compile_definitions(test_program_start PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>")
add_dependencies(test_program_start orvane)
