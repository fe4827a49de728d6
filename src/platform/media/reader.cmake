# Reading DV AVI files: the file source, the splitter, the muxer and the media detector.
add_library(orvane_media
  ${CMAKE_CURRENT_LIST_DIR}/avi_splitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_stream_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_muxer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_detector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/riff_reader.cpp
)
target_include_directories(orvane_media PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_media PUBLIC orvane_graph orvane_dv_frame PRIVATE orvane_desktop
  orvane_ffmpeg_loader orvane_logging)
