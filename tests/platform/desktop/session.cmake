# Whether a graphical session is there, against a private Xvfb and a fake Wayland socket.
orvane_add_test(test_graphical_session
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_graphical_session.cpp
  LIBS orvane_x11 orvane_xvfb_fixture orvane_test_support PkgConfig::X11_TESTS)
