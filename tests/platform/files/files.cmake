orvane_add_test(test_replace_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_replace_file.cpp
  LIBS orvane_files orvane_settings orvane_linkedproject orvane_test_support)
orvane_add_test(test_user_folders
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_user_folders.cpp
  LIBS orvane_files orvane_dv orvane_filter_catalog)
