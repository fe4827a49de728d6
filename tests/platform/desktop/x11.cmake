pkg_check_modules(X11_TESTS REQUIRED IMPORTED_TARGET x11)
add_library(orvane_xvfb_fixture ${CMAKE_CURRENT_LIST_DIR}/xvfb_fixture.cpp)
target_include_directories(orvane_xvfb_fixture PUBLIC ${PROJECT_SOURCE_DIR}/tests)

orvane_add_test(test_x11_windows
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_x11_windows.cpp
  LIBS orvane_x11 orvane_xvfb_fixture PkgConfig::X11_TESTS)
