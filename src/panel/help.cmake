# The help pages: copied next to the program in the build tree, installed under share/orvane/help.
# Beside them, as the pages link to them, the automation document and the example client.
include(GNUInstallDirs)
file(GLOB ORVANE_HELP_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/help/*
  ${PROJECT_SOURCE_DIR}/docs/* ${PROJECT_SOURCE_DIR}/examples/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/help/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/help ${CMAKE_CURRENT_BINARY_DIR}/help
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/docs ${CMAKE_CURRENT_BINARY_DIR}/docs
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/examples ${CMAKE_CURRENT_BINARY_DIR}/examples
  DEPENDS ${ORVANE_HELP_PAGES}
  COMMENT "Copying the help pages, the documents and the examples next to the program")
add_custom_target(orvane_help_pages ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/help/index.html)
foreach(folder help docs examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane/${folder}
    USE_SOURCE_PERMISSIONS COMPONENT orvane_data)
endforeach()
# The program run from the build tree finds its pages beside it, also when only it was built.
add_dependencies(orvane orvane_help_pages)

add_library(orvane_help_files ${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cpp)
target_include_directories(orvane_help_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_help_files PRIVATE
  ORVANE_HELP_INSTALL_DIR="${CMAKE_INSTALL_FULL_DATADIR}/orvane/help")

# The help pages' texts and the about text's version line, from the project version.
add_library(orvane_help_text ${CMAKE_CURRENT_LIST_DIR}/HelpText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EncipheredText.cpp)
target_include_directories(orvane_help_text PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_help_text PRIVATE
  ORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  ORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}+0
  ORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH}+0
  ORVANE_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}+0)
