orvane_add_test(test_xml_tokenizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_xml_tokenizer.cpp LIBS orvane_xml)
orvane_add_test(test_xml_item SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_xml_item.cpp LIBS orvane_xml)
orvane_add_test(test_xml_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_xml_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_test_util.cpp LIBS orvane_xml)
orvane_add_test(test_linked_project SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_linked_project.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_test_util.cpp LIBS orvane_linkedproject)
