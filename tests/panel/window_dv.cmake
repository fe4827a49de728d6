orvane_add_test(test_dv_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_page.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window orvane_dv Qt6::Test)
set_property(TEST test_dv_page APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
