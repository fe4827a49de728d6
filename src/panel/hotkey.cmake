# The system-wide hot key and the "Hot Key" page below its widgets.
add_library(orvane_hotkey
  ${CMAKE_CURRENT_LIST_DIR}/HotKeyManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_HotKey.cpp
)
target_include_directories(orvane_hotkey PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_hotkey PUBLIC orvane_keygrab)
