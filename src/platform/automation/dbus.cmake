# The Qt side: bus objects served from a method table, bus names, QTimer-backed timers.
add_library(orvane_platform_dbus
  ${CMAKE_CURRENT_LIST_DIR}/bus_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_timer_clock.cpp
)
target_include_directories(orvane_platform_dbus PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_platform_dbus PUBLIC orvane_platform_automation orvane_logging Qt6::Core Qt6::DBus)
