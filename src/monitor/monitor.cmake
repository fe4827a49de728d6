# The virtual deck's monitor: follows the frame a virtual deck publishes and shows its picture,
# timecode and name. A program of its own, installed with the control panel.
add_library(orvane_monitor_window
  ${CMAKE_CURRENT_LIST_DIR}/deck_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deck_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitor_window.cpp
)
target_include_directories(orvane_monitor_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_monitor_window PUBLIC orvane_dv orvane_dv_picture Qt6::Widgets
  Threads::Threads)
set_target_properties(orvane_monitor_window PROPERTIES AUTOMOC ON)

add_executable(orvane_monitor ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(orvane_monitor PROPERTIES OUTPUT_NAME orvane-monitor)
target_link_libraries(orvane_monitor PRIVATE orvane_monitor_window)
include(GNUInstallDirs)
install(TARGETS orvane_monitor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Building the control panel builds its monitor, so that installing it installs both.
add_dependencies(orvane orvane_monitor)
