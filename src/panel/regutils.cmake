# Settings access for the product units, on the settings store.
add_library(orvane_regutils
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_RegUtils.cpp
)
target_include_directories(orvane_regutils PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_regutils PUBLIC orvane_settings PRIVATE orvane_files)
