# Hiding the clients' video windows: one serial worker that moves X11 windows.
add_library(orvane_hidevw ${CMAKE_CURRENT_LIST_DIR}/unOrvane_HideVW.cpp)
target_include_directories(orvane_hidevw PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_hidevw PUBLIC orvane_engine orvane_engine_window orvane_dv)

# The hiding rules: which jobs selecting, deselecting, leaving and the Hide box start.
add_library(orvane_connections_hiding ${CMAKE_CURRENT_LIST_DIR}/ConnectionWindowHiding.cpp)
target_include_directories(orvane_connections_hiding PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_connections_hiding PUBLIC orvane_hidevw orvane_sync
  orvane_connections_core)
