# The capture's end of the media layer: the DV splitter and the AVI file writer.
add_library(orvane_capture_media
  ${CMAKE_CURRENT_LIST_DIR}/avi_capture_mux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_splitter.cpp
)
target_include_directories(orvane_capture_media PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_capture_media PUBLIC orvane_graph orvane_avi_writer Threads::Threads
  PRIVATE orvane_logging)
