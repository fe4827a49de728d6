orvane_add_test(test_dv_transport SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dv_transport.cpp
  LIBS orvane_dv_transport THREADED)
