orvane_add_fuzzer(fuzz_media_detector ${CMAKE_CURRENT_LIST_DIR}/fuzz_media_detector.cpp
  LIBS orvane_media PkgConfig::FFMPEG)
