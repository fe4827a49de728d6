# The picture of a DV frame for a monitor: libavcodec's DV decoder and an RGB conversion.
add_library(orvane_dv_picture ${CMAKE_CURRENT_LIST_DIR}/dv_picture.cpp)
target_include_directories(orvane_dv_picture PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_dv_picture PUBLIC orvane_dv_frame PRIVATE PkgConfig::FFMPEG)
