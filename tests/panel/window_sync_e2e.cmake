# The real window and an editor's client process over a private session bus, the window
# offscreen on the virtual deck. Not run under the race detector, like the other bus tests:
# the threads of Qt and libdbus (not built for it) make it report races on correctly locked
# memory; the player's threads are judged there by the play and sync tests.
orvane_add_test(test_window_sync_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_sync_e2e.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_connections_bus orvane_special_avi_fixture orvane_media_fixtures
  orvane_test_support
  Qt6::Test TIMEOUT 180)
set_property(TEST test_window_sync_e2e APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_compile_definitions(test_window_sync_e2e PRIVATE
  ORVANE_TEST_CLIENT="$<TARGET_FILE:orvane_test_client>")
add_dependencies(test_window_sync_e2e orvane_test_client)
