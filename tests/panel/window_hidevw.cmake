# The editors' video windows end to end: client processes with windows on an X server with a
# window manager, talking to the window (offscreen) over a private session bus. Not run under
# the race detector, like the other bus tests: the threads of Qt and libdbus (not built for it)
# make it report races on correctly locked memory; the hiding worker is judged there by
# test_hidevw and test_main_window_hidevw.
orvane_add_test(test_window_hiding_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_hiding_e2e.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_connections_bus orvane_wm_fixture orvane_x11 Qt6::Test TIMEOUT 180)
set_property(TEST test_window_hiding_e2e APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_compile_definitions(test_window_hiding_e2e PRIVATE
  ORVANE_TEST_CLIENT="$<TARGET_FILE:orvane_test_client>")
add_dependencies(test_window_hiding_e2e orvane_test_client)
