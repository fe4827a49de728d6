# Named mutexes, timers and D-Bus activation entries: plain C++, usable without Qt.
add_library(orvane_platform_automation
  ${CMAKE_CURRENT_LIST_DIR}/named_mutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/activation_files.cpp
)
target_include_directories(orvane_platform_automation PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_platform_automation PRIVATE orvane_files)
