# The JavaScript module (import { estimate, rooms } from "brisalven"): libbrisalven's core
# compiled to WebAssembly without a screen, for Node and browsers alike, and packed for npm
# from its folder module/ in the build (package.json, index.js, index.d.ts, the engine).
set(MODULE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/platform/browser/module)
set(MODULE_DIR ${PROJECT_BINARY_DIR}/module)
file(GLOB MODULE_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/text/*.cpp)
file(GLOB MODULE_ROOMS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/rooms/*.cpp)
add_executable(brisalven_module ${RUNTIME_SOURCES} ${NUMBER_SOURCES} ${CONSOLE_SOURCES}
               ${ESTIMATOR_SOURCES} ${PLATFORM_COMMON_SOURCES} ${MODULE_TEXT_SOURCES}
               ${MODULE_ROOMS_SOURCES} ${PROJECT_SOURCE_DIR}/platform/library/brisalven.cpp
               ${MODULE_SOURCE_DIR}/absent_calls.cpp)
target_include_directories(brisalven_module PRIVATE ${PROJECT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/platform/library/include)
# The rooms' JSON reader needs nlohmann-json, Debian's header-only package: its folder alone is
# copied beside the build, as the system's include folder holds the host's C library, which
# the WebAssembly build must not see.
find_path(NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(COPY ${NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${PROJECT_BINARY_DIR}/nlohmann_json)
target_include_directories(brisalven_module SYSTEM PRIVATE ${PROJECT_BINARY_DIR}/nlohmann_json)
# One factory, loaded as an ES module, that fetches its wasm beside it (in Node, index.js reads
# it and hands it over, as this emscripten writes Node code that an ES module cannot run);
# the lines of a pipe go through a file in memory, hence the file system.
set_target_properties(brisalven_module PROPERTIES
  OUTPUT_NAME brisalven_engine SUFFIX .mjs RUNTIME_OUTPUT_DIRECTORY ${MODULE_DIR})
target_link_options(brisalven_module PRIVATE $<$<CONFIG:Release>:-Oz>
  -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web -sEXPORT_NAME=createEngine
  -sALLOW_MEMORY_GROWTH=1 -sALLOW_TABLE_GROWTH=1 -sMALLOC=emmalloc
  -sEXPORTED_FUNCTIONS=_malloc,_free,_brisalven_estimate,_brisalven_estimate_lines,_brisalven_rooms,_brisalven_result_json,_brisalven_result_status,_brisalven_result_code,_brisalven_result_message,_brisalven_result_free,_brisalven_code_text
  -sEXPORTED_RUNTIME_METHODS=addFunction,removeFunction,UTF8ToString,HEAPU8,HEAPU32)
set(MODULE_FILES package.json index.js index.d.ts README.md)
foreach(name ${MODULE_FILES})
  add_custom_command(TARGET brisalven_module POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${MODULE_SOURCE_DIR}/${name} ${MODULE_DIR}/${name}
    VERBATIM)
endforeach()
set_property(TARGET brisalven_module APPEND PROPERTY LINK_DEPENDS
             ${MODULE_SOURCE_DIR}/package.json ${MODULE_SOURCE_DIR}/index.js
             ${MODULE_SOURCE_DIR}/index.d.ts ${MODULE_SOURCE_DIR}/README.md)
