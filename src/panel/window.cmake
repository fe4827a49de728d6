# The main window: its logic without widgets (orvane_panel_shell, driven by tests without a
# display), and the widgets that forward to it (orvane_window).
add_library(orvane_panel_shell
  ${CMAKE_CURRENT_LIST_DIR}/StatusColour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainShell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainCore.cpp
)
target_include_directories(orvane_panel_shell PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_panel_shell PUBLIC
  orvane_connections_core orvane_connections_host orvane_conn_params_reg orvane_player
  orvane_regutils orvane_filter_catalog)

add_library(orvane_window
  ${CMAKE_CURRENT_LIST_DIR}/KTop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackBarEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrwsFldr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RadioGroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ButtonTabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionBindings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmProp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FocusOrder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmProp_Help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExitRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptCapturePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources/orvane.qrc
)
set_target_properties(orvane_window PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(orvane_window PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_window PUBLIC
  orvane_panel_shell orvane_desktop_qt orvane_platform_dbus orvane_panel_start Qt6::Widgets
  orvane_hidevw orvane_help_text orvane_help_files orvane_settings_problems PRIVATE orvane_files)

# Desktop conventions: the program, its menu entry and its icon.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/orvane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/orvane.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
