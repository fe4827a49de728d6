orvane_add_test(test_hotkey
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey.cpp
  LIBS orvane_hotkey orvane_keygrab orvane_xvfb_fixture)
orvane_add_test(test_hotkey_filter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey_filter.cpp
  LIBS orvane_hotkey_qt orvane_xvfb_fixture)
orvane_add_test(test_hotkey_offscreen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey_offscreen.cpp
  LIBS orvane_hotkey_qt)
