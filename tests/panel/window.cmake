# The main window: its logic without a display, then the widgets (offscreen).
orvane_add_test(test_main_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_shell.cpp
  LIBS orvane_panel_shell)
orvane_add_test(test_main_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_core.cpp
  LIBS orvane_panel_shell THREADED)

find_package(Qt6 REQUIRED COMPONENTS Test)
orvane_add_test(test_main_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
set_property(TEST test_main_window APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
orvane_add_test(test_window_components
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_components.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
set_property(TEST test_window_components APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)

orvane_add_test(test_program_exit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_program_exit.cpp
  LIBS orvane_connections_core Qt6::Core Qt6::DBus TIMEOUT 120)
target_compile_definitions(test_program_exit PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>")
add_dependencies(test_program_exit orvane)

# Exit restores the clients' hidden windows: an X server for them, the window offscreen.
orvane_add_test(test_main_window_hidevw
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window_hidevw.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_wm_fixture orvane_x11 THREADED)
set_property(TEST test_main_window_hidevw APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
orvane_add_test(test_qt_log_sink SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_qt_log_sink.cpp
  LIBS orvane_window THREADED)
