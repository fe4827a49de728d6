# What a connection learns from its files, and the connection list as a model: plain C++.
add_library(orvane_connections_list
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionFileFacts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionList.cpp
)
target_link_libraries(orvane_connections_list PUBLIC orvane_connections_core orvane_engine_media
  orvane_linkedproject)
