orvane_add_fuzzer(fuzz_special_avi ${CMAKE_CURRENT_LIST_DIR}/fuzz_special_avi.cpp
  LIBS orvane_connections_list PkgConfig::FFMPEG)
