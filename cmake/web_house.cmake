# The page's house, a second program beside brisalven.wasm: the rooms' batch (with its JSON
# reader and the text host's key decoder it types cells with), the house's entry points and the
# renderings of the worksheet of the page's run, which the page loads only when the house is
# needed or a run has ended, so that none of it stands before the first question. A factory of its own (createHouse), apart from the page's Module; it runs no
# key wait, so it needs no Asyncify. The system calls that WebAssembly lacks fail. Not the
# engine module (web_module.cmake): with the library's interface and a file system for pipes it
# weighs more than twice as much, and the house's entry points would widen an npm package's.
file(GLOB WEB_HOUSE_ROOMS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/rooms/*.cpp)
add_executable(brisalven_house ${RUNTIME_SOURCES} ${NUMBER_SOURCES} ${CONSOLE_SOURCES}
               ${ESTIMATOR_SOURCES} ${PLATFORM_COMMON_SOURCES} ${WEB_HOUSE_ROOMS_SOURCES}
               ${PROJECT_SOURCE_DIR}/platform/text/text_host.cpp
               ${PROJECT_SOURCE_DIR}/platform/text/line_mode.cpp
               ${PROJECT_SOURCE_DIR}/platform/browser/module/absent_calls.cpp
               ${PROJECT_SOURCE_DIR}/platform/browser/house/absent_encodings.cpp
               ${PROJECT_SOURCE_DIR}/platform/browser/house/house_main.cpp)
target_include_directories(brisalven_house PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(brisalven_house PRIVATE BRISALVEN_VERSION="${PROJECT_VERSION}")
# nlohmann-json's folder alone beside the build (the system's include folder holds the host's C
# library, which the WebAssembly build must not see).
find_path(NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(COPY ${NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${PROJECT_BINARY_DIR}/nlohmann_json)
target_include_directories(brisalven_house SYSTEM PRIVATE ${PROJECT_BINARY_DIR}/nlohmann_json)
set_target_properties(brisalven_house PROPERTIES
  OUTPUT_NAME brisalven_house SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_PROGRAM_DIR})
# The memory grows: a report of a hundred rooms weighs more than a run needs.
target_link_options(brisalven_house PRIVATE $<$<CONFIG:Release>:-Oz>
  -sMODULARIZE -sEXPORT_NAME=createHouse
  -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc
  -sINITIAL_MEMORY=4MB -sTOTAL_STACK=256KB -sALLOW_MEMORY_GROWTH=1 -sTEXTDECODER=2
  -sEXPORTED_FUNCTIONS=_brisalven_worksheet,_brisalven_house_header,_brisalven_house_row_of_lines,_brisalven_csv_field,_brisalven_house_rows,_brisalven_rooms,_brisalven_rooms_output,_brisalven_rooms_problems,_brisalven_rooms_table,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,HEAPU8)
add_custom_command(TARGET brisalven_house POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${TERSER_PROGRAM} ${WEB_PROGRAM_DIR}/brisalven_house.js
          --compress passes=2 --mangle
          --output ${WEB_PROGRAM_DIR}/brisalven_house.js
  VERBATIM)
foreach(name brisalven_house.js brisalven_house.wasm)
  add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PROGRAM_DIR}/${name} ${BRISALVEN_WEB_DIR}/${name}
    DEPENDS brisalven_house
    VERBATIM)
endforeach()
