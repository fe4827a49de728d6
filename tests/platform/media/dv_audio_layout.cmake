# The audio placing of DV frames against the plain word-by-word placing it replaced.
orvane_add_test(test_dv_audio_layout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_audio_layout.cpp
  LIBS orvane_media orvane_media_fixtures PkgConfig::FFMPEG)
