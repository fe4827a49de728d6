# Program start: switches, single-instance rule, registration entries.
add_library(orvane_panel_start
  ${CMAKE_CURRENT_LIST_DIR}/Orvane_Config.cpp
)
target_include_directories(orvane_panel_start PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_panel_start PUBLIC orvane_connections_core orvane_platform_automation)

# The program. scripts/run.sh starts it from build/<tree>/src/panel/orvane.
add_executable(orvane
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
)
target_compile_definitions(orvane PRIVATE ORVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(orvane PRIVATE orvane_panel_start orvane_connections_bus orvane_window orvane_x11
  orvane_priority Qt6::Widgets)
include(GNUInstallDirs)
install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# What its install puts beside it is made with it, so that building the program is enough for
# `cmake --install`.
add_dependencies(orvane orvane_interface_xml_file)
