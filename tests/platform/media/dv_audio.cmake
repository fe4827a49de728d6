# The muxer's audio placing and the capture writer's audio reading, against each other.
orvane_add_test(test_dv_audio_roundtrip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_audio_roundtrip.cpp
  LIBS orvane_media orvane_avi_writer)
