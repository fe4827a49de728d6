# The connection parameter rows in the settings store.
add_library(orvane_conn_params_reg ${CMAKE_CURRENT_LIST_DIR}/ConnectionParamsRegStorage.cpp)
target_include_directories(orvane_conn_params_reg PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_conn_params_reg PUBLIC orvane_regutils orvane_sync)
