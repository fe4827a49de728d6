# A minimal Qt 6 window: the anchor that scripts/startup-time.sh times beside the program.
add_executable(minimal_qt_window ${CMAKE_CURRENT_LIST_DIR}/minimal_qt_window.cpp)
target_link_libraries(minimal_qt_window PRIVATE Qt6::Widgets)
