find_package(Qt6 REQUIRED COMPONENTS Test)
orvane_add_test(test_connection_table_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_connection_table_model.cpp
  LIBS orvane_panel_connections Qt6::Test)
set_property(TEST test_connection_table_model APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
