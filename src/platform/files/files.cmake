# Replacing a file through a temporary beside it, and clearing the temporaries of killed saves;
# the user's home and private folders.
add_library(orvane_files
  ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_folders.cpp
)
target_include_directories(orvane_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
