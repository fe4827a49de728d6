# The engine's core: DV standards and time codes, the frame buffer, the terminal's filters.
add_library(orvane_engine
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_DSF_Consts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_DSF_Util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvaneBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Terminal_In.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Terminal_Out.cpp
)
target_include_directories(orvane_engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_engine PUBLIC orvane_graph orvane_dv_frame orvane_logging PRIVATE orvane_desktop)
