# The connection list's Qt table model and deferred calls on Qt's event loop.
add_library(orvane_panel_connections
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtDeferredCalls.cpp
)
target_include_directories(orvane_panel_connections PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_panel_connections PUBLIC orvane_connections_list Qt6::Core Qt6::Gui)
