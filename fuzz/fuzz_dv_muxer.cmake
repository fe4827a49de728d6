orvane_add_fuzzer(fuzz_dv_muxer ${CMAKE_CURRENT_LIST_DIR}/fuzz_dv_muxer.cpp
  LIBS orvane_media orvane_avi_writer)
