# The step, shuttle and seek timers of the player.
add_library(orvane_timers
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Timers.cpp
)
target_include_directories(orvane_timers PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_timers PUBLIC orvane_engine orvane_graph orvane_platform_automation orvane_desktop)
