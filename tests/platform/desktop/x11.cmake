pkg_check_modules(X11_TESTS REQUIRED IMPORTED_TARGET x11)
add_library(orvane_xvfb_fixture ${CMAKE_CURRENT_LIST_DIR}/xvfb_fixture.cpp)
target_include_directories(orvane_xvfb_fixture PUBLIC ${PROJECT_SOURCE_DIR}/tests)

orvane_add_test(test_x11_windows
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_x11_windows.cpp
  LIBS orvane_x11 orvane_xvfb_fixture PkgConfig::X11_TESTS)

# A window manager and a client process with a window, for the tests of window hiding.
add_executable(orvane_test_window ${CMAKE_CURRENT_LIST_DIR}/test_window_client.cpp)
target_include_directories(orvane_test_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvane_test_window PRIVATE PkgConfig::X11_TESTS)
add_library(orvane_wm_fixture ${CMAKE_CURRENT_LIST_DIR}/wm_fixture.cpp)
target_include_directories(orvane_wm_fixture PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvane_wm_fixture PUBLIC orvane_xvfb_fixture PRIVATE PkgConfig::X11_TESTS)
target_compile_definitions(orvane_wm_fixture PUBLIC
  ORVANE_TEST_WINDOW="$<TARGET_FILE:orvane_test_window>")
add_dependencies(orvane_wm_fixture orvane_test_window)

orvane_add_test(test_x11_key_grab
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_x11_key_grab.cpp
  LIBS orvane_keygrab orvane_xvfb_fixture)
