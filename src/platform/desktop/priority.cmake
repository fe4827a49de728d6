# The system's thread priorities: setpriority where the process may, otherwise the desktop's
# real-time service on the system bus.
add_library(orvane_priority
  ${CMAKE_CURRENT_LIST_DIR}/realtime_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_process_priority.cpp
)
target_include_directories(orvane_priority PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_priority PUBLIC orvane_desktop PRIVATE orvane_logging Qt6::DBus)
