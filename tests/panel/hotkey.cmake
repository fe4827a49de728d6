orvane_add_test(test_hotkey
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey.cpp
  LIBS orvane_hotkey orvane_keygrab orvane_xvfb_fixture)
orvane_add_test(test_hotkey_filter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey_filter.cpp
  LIBS orvane_hotkey_qt orvane_xvfb_fixture)
orvane_add_test(test_hotkey_offscreen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey_offscreen.cpp
  LIBS orvane_hotkey_qt)
# libxkbcommon-x11, which Qt's X11 platform loads, reads a counted string with strndup past its
# end; that is its own affair, so the strict string checks are left out for this program.
set_property(TEST test_hotkey_filter APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
