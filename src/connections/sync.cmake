# The DV, Ext and Shift timecodes, the sync engine and the connection parameters: plain C++
# that the main window owns and forwards to.
add_library(orvane_sync
  ${CMAKE_CURRENT_LIST_DIR}/TimecodeEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Timecodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SyncEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionParams.cpp
)
target_include_directories(orvane_sync PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_sync PUBLIC orvane_engine orvane_engine_window orvane_linkedproject
  orvane_desktop orvane_platform_automation)

# The same over the real DV player.
add_library(orvane_sync_player INTERFACE)
target_sources(orvane_sync_player INTERFACE ${CMAKE_CURRENT_LIST_DIR}/DVPlayerSyncAdapter.h)
target_link_libraries(orvane_sync_player INTERFACE orvane_sync orvane_player)
