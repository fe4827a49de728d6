# The help pages: copied next to the program in the build tree, installed under share/orvane/help.
include(GNUInstallDirs)
file(GLOB ORVANE_HELP_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/help/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/help/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/help ${CMAKE_CURRENT_BINARY_DIR}/help
  DEPENDS ${ORVANE_HELP_PAGES}
  COMMENT "Copying the help pages next to the program")
add_custom_target(orvane_help_pages ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/help/index.html)
# The program run from the build tree finds its pages beside it, also when only it was built.
add_dependencies(orvane orvane_help_pages)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane/help)

add_library(orvane_help_files ${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cpp)
target_include_directories(orvane_help_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_help_files PRIVATE
  ORVANE_HELP_INSTALL_DIR="${CMAKE_INSTALL_FULL_DATADIR}/orvane/help")

# The help pages' texts and the about text's version line, from the project version.
add_library(orvane_help_text ${CMAKE_CURRENT_LIST_DIR}/HelpText.cpp)
target_include_directories(orvane_help_text PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_help_text PRIVATE
  ORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  ORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}+0
  ORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH}+0
  ORVANE_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}+0)
