# The system-wide hot key and the "Hot Key" page below its widgets.
add_library(orvane_hotkey
  ${CMAKE_CURRENT_LIST_DIR}/HotKeyManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_HotKey.cpp
)
target_include_directories(orvane_hotkey PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_hotkey PUBLIC orvane_keygrab)

# The hot keys on the application's own X connection, fed by a native event filter.
add_library(orvane_hotkey_qt ${CMAKE_CURRENT_LIST_DIR}/HotKeyNativeFilter.cpp)
target_link_libraries(orvane_hotkey_qt PUBLIC orvane_hotkey Qt6::Gui)
