# Hiding the clients' video windows: one serial worker that moves X11 windows.
add_library(orvane_hidevw ${CMAKE_CURRENT_LIST_DIR}/unOrvane_HideVW.cpp)
target_include_directories(orvane_hidevw PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_hidevw PUBLIC orvane_engine orvane_engine_window orvane_dv)
