orvane_add_fuzzer(fuzz_stored_settings ${CMAKE_CURRENT_LIST_DIR}/fuzz_stored_settings.cpp
  LIBS orvane_cmdlists orvane_conn_params_reg orvane_capture_naming Qt6::Widgets)
