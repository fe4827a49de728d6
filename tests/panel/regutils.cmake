orvane_add_test(test_regutils SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_regutils.cpp LIBS orvane_regutils THREADED)
