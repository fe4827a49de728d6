# Loading the FFmpeg module: found and used, and a module that does not load is an error that
# names it.
orvane_add_test(test_ffmpeg_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ffmpeg_module.cpp
  LIBS orvane_media orvane_ffmpeg_loader orvane_dv_builtin_tape)
