orvane_add_test(test_dsf_util_media
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dsf_util_media.cpp
  LIBS orvane_engine_media orvane_media_fixtures)

pkg_check_modules(X11_ENGINE_TESTS REQUIRED IMPORTED_TARGET x11)
orvane_add_test(test_dsf_util_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dsf_util_window.cpp
  LIBS orvane_engine_window orvane_xvfb_fixture PkgConfig::X11_ENGINE_TESTS)
