# The web build (emcmake cmake): the core and the browser host compiled to WebAssembly, and the
# page around them. Only plain code goes in: no ncurses, no threads, no native tests.
set(BRISALVEN_WEB_DIR ${PROJECT_BINARY_DIR}/site)
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL RelWithDebInfo)
  set(CMAKE_BUILD_TYPE Release)  # debug information would weigh more than the program
endif()

# The run's ends are exceptions; Asyncify lets the key wait and the beep wait yield to the page.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Nothing asks for a type at run time (the thrown types keep theirs for catch). -O1, not -O3:
# every function that might reach a wait is instrumented by Asyncify, so inlining multiplies the
# code; at -O1 the program is a seventh smaller than at -O3 and no slower to answer a key.
add_compile_options(-fno-rtti $<$<CONFIG:Release>:-O1>)

# The worksheet raises and catches nothing (its one division cannot fail), and its renderings
# build many strings: without the exceptions' clean-up paths its code is a third of the size.
set_source_files_properties(${PROJECT_SOURCE_DIR}/estimator/worksheet.cpp PROPERTIES
                            COMPILE_OPTIONS -fno-exceptions)

# The libraries' own source lists (CMakeLists.txt), compiled into the one program.
add_executable(brisalven_web ${RUNTIME_SOURCES} ${NUMBER_SOURCES} ${CONSOLE_SOURCES}
               ${ESTIMATOR_SOURCES} ${PLATFORM_COMMON_SOURCES} ${BROWSER_HOST_SOURCES})
target_include_directories(brisalven_web PRIVATE ${PROJECT_SOURCE_DIR})
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/platform/browser/page)
set(WEB_NEVER_WAITS ${PROJECT_SOURCE_DIR}/platform/browser/asyncify_never_waits.txt)
set_target_properties(brisalven_web PROPERTIES
  OUTPUT_NAME brisalven SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${BRISALVEN_WEB_DIR}
  LINK_DEPENDS "${WEB_PAGE_DIR}/start.js;${WEB_PAGE_DIR}/page.js;${WEB_PAGE_DIR}/worksheet.js;${WEB_NEVER_WAITS}")
# The link (wasm-opt) shrinks what the page fetches, which loads faster.
# Asyncify instruments every function that might reach a wait through a pointer;
# asyncify_never_waits.txt names the code that never does (allocation, strings, the C++
# ABI, and the browser host's drawing, reading out and typing), which makes the program smaller
# and its start quicker. A name there must never lead to page_next_input. start.js instantiates the
# program that the page's head has begun to compile.
target_link_options(brisalven_web PRIVATE $<$<CONFIG:Release>:-Oz>
  -sASYNCIFY -sASYNCIFY_REMOVE=@${WEB_NEVER_WAITS}
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFILESYSTEM=0 -sMALLOC=emmalloc
  -sINITIAL_MEMORY=4MB -sTOTAL_STACK=256KB -sALLOW_MEMORY_GROWTH=0 -sTEXTDECODER=2
  -sINCOMING_MODULE_JS_API=instantiateWasm,onRuntimeInitialized
  -sEXPORTED_FUNCTIONS=_brisalven_run,_brisalven_key,_brisalven_key_names,_brisalven_text,_brisalven_break,_brisalven_worksheet
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8
  --pre-js ${WEB_PAGE_DIR}/start.js --post-js ${WEB_PAGE_DIR}/page.js
  "SHELL:--post-js ${WEB_PAGE_DIR}/worksheet.js")  # SHELL: keeps CMake from merging the flags

# Debian's terser minifies the JavaScript emscripten writes around page.js: names shortened and
# code the page never calls dropped, a quarter of what brisalven.js weighs gzipped. Module stays
# as it is named: the page's head hands the program's compilation over in it.
find_program(TERSER_PROGRAM terser REQUIRED)
add_custom_command(TARGET brisalven_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${TERSER_PROGRAM} ${BRISALVEN_WEB_DIR}/brisalven.js
          --compress toplevel=true,passes=2 --mangle toplevel=true,reserved=[Module]
          --output ${BRISALVEN_WEB_DIR}/brisalven.js
  VERBATIM)

add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/index.html ${BRISALVEN_WEB_DIR}/index.html
  DEPENDS ${WEB_PAGE_DIR}/index.html
  VERBATIM)
add_custom_target(brisalven_web_page ALL DEPENDS ${BRISALVEN_WEB_DIR}/index.html)

include(GNUInstallDirs)
install(FILES ${BRISALVEN_WEB_DIR}/index.html ${BRISALVEN_WEB_DIR}/brisalven.js
              ${BRISALVEN_WEB_DIR}/brisalven.wasm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brisalven/web)
