add_library(orvane_avigen ${CMAKE_CURRENT_LIST_DIR}/unOrvane_AviGen2.cpp)
target_include_directories(orvane_avigen PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_avigen PUBLIC orvane_engine orvane_desktop orvane_avi_writer
  Threads::Threads)
