orvane_add_test(test_hotkey
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hotkey.cpp
  LIBS orvane_hotkey orvane_keygrab orvane_xvfb_fixture)
