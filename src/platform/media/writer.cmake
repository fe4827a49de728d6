# Writing AVI files: the RIFF/OpenDML writer and the Type-1/Type-2 DV writer.
add_library(orvane_avi_writer
  ${CMAKE_CURRENT_LIST_DIR}/avi_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_avi_writer.cpp
)
target_include_directories(orvane_avi_writer PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_avi_writer PUBLIC orvane_graph orvane_dv_frame)
