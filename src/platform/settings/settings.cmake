# The settings store: a key tree in a file, written atomically, with a store thread.
add_library(orvane_settings
  ${CMAKE_CURRENT_LIST_DIR}/atomic_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
)
target_include_directories(orvane_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_settings PUBLIC Threads::Threads PRIVATE orvane_files orvane_logging)
