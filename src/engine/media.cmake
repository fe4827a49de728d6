# Media-file and window helpers of unOrvane_DSF_Util, in libraries of their own so that the
# engine's core does not depend on FFmpeg or X11.
add_library(orvane_engine_media
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_DSF_Util_Media.cpp
)
target_include_directories(orvane_engine_media PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_engine_media PUBLIC orvane_engine orvane_media)

add_library(orvane_engine_window
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_DSF_Util_Window.cpp
)
target_include_directories(orvane_engine_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_engine_window PUBLIC orvane_x11 orvane_platform_automation)
