orvane_add_test(test_help_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_help_files.cpp
  LIBS orvane_help_files)
target_compile_definitions(test_help_files PRIVATE
  ORVANE_SOURCE_HELP="${PROJECT_SOURCE_DIR}/help"
  ORVANE_PROGRAM_FOLDER="${PROJECT_BINARY_DIR}/src/panel/")
add_dependencies(test_help_files orvane_help_pages)
