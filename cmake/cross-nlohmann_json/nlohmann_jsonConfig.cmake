# nlohmann-json for a cross build: the header-only library from the build
# machine, reached through a folder that holds nothing but its headers, as
# for CLI11 (cmake/cross-cli11).
find_path(RUTMIRE_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT RUTMIRE_NLOHMANN_JSON_INCLUDE)
  set(nlohmann_json_FOUND FALSE)
  return()
endif()
set(_rutmire_json_staged ${CMAKE_BINARY_DIR}/cross-include-json)
if(NOT EXISTS ${_rutmire_json_staged}/nlohmann)
  file(MAKE_DIRECTORY ${_rutmire_json_staged})
  file(CREATE_LINK ${RUTMIRE_NLOHMANN_JSON_INCLUDE}/nlohmann ${_rutmire_json_staged}/nlohmann SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_rutmire_json_staged})
endif()
set(nlohmann_json_FOUND TRUE)
