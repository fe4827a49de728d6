orvane_add_test(test_avi_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avi_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avi_test_reader.cpp LIBS orvane_avi_writer)
orvane_add_test(test_dv_avi_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_avi_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avi_test_reader.cpp LIBS orvane_avi_writer)
