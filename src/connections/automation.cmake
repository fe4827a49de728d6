# The connection records and the automation object: plain C++, driven by tests without a bus.
add_library(orvane_connections_core
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Orvane_Config_TLB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvaneTransport.cpp
)
target_include_directories(orvane_connections_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_connections_core PUBLIC orvane_engine orvane_platform_automation)

# IOrvaneTransport on the session bus.
add_library(orvane_connections_bus
  ${CMAKE_CURRENT_LIST_DIR}/OrvaneTransportBus.cpp
)
target_include_directories(orvane_connections_bus PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_connections_bus PUBLIC orvane_connections_core orvane_platform_dbus)
