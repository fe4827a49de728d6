# XML document classes and the linked project file.
add_library(orvane_xml
  ${CMAKE_CURRENT_LIST_DIR}/Stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ECXMLTokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ECXMLParser_Item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ECXMLParser.cpp
)
target_include_directories(orvane_xml PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_xml PRIVATE orvane_files)
target_link_libraries(orvane_xml PUBLIC orvane_logging)

add_library(orvane_linkedproject
  ${CMAKE_CURRENT_LIST_DIR}/LinkedProjectFile.cpp
)
target_include_directories(orvane_linkedproject PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_linkedproject PUBLIC orvane_xml orvane_engine PRIVATE orvane_files)
