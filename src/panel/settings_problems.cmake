# Problems with the settings file, handed to the window's status line on its event loop.
add_library(orvane_settings_problems
  ${CMAKE_CURRENT_LIST_DIR}/SettingsProblems.cpp
)
target_include_directories(orvane_settings_problems PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_settings_problems PUBLIC orvane_regutils Qt6::Core)
