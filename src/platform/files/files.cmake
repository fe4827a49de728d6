# Replacing a file through a temporary beside it, and clearing the temporaries of killed saves.
add_library(orvane_files ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp)
target_include_directories(orvane_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
