orvane_add_test(test_help_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_help_files.cpp
  LIBS orvane_help_files)
target_compile_definitions(test_help_files PRIVATE
  ORVANE_SOURCE_HELP="${PROJECT_SOURCE_DIR}/help"
  ORVANE_PROGRAM_FOLDER="${PROJECT_BINARY_DIR}/src/panel/"
  ORVANE_CMAKE="${CMAKE_COMMAND}" ORVANE_BINARY_DIR="${PROJECT_BINARY_DIR}"
  ORVANE_INTERFACE_XML="${ORVANE_INTERFACE_XML}")
add_dependencies(test_help_files orvane_help_pages orvane_interface_xml_file)

orvane_add_test(test_help_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_help_text.cpp
  LIBS orvane_help_text)
target_compile_definitions(test_help_text PRIVATE ORVANE_PROJECT_VERSION="${PROJECT_VERSION}")

find_package(Qt6 REQUIRED COMPONENTS Test)
orvane_add_test(test_help_pages
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_help_pages.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
target_compile_definitions(test_help_pages PRIVATE ORVANE_PROJECT_VERSION="${PROJECT_VERSION}")
set_property(TEST test_help_pages APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
