# The built-in deck's test tape: PAL DV made by libavcodec's encoder (through the media layer's
# FFmpeg module), a tone in its audio blocks (placed as the media layer places audio), timecode
# in its subcode.
add_library(orvane_dv_builtin_tape ${CMAKE_CURRENT_LIST_DIR}/builtin_tape.cpp)
target_include_directories(orvane_dv_builtin_tape PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_dv_builtin_tape PUBLIC orvane_dv_frame
  PRIVATE orvane_media orvane_ffmpeg_loader)
