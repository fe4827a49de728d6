orvane_add_benchmark(bench_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_xml.cpp LIBS orvane_xml)
