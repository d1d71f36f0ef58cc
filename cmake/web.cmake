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

# The worksheet and the text formats raise and catch nothing (its one division cannot fail),
# and its renderings build many strings: without the exceptions' clean-up paths its code is a
# third of the size.
set_source_files_properties(${PROJECT_SOURCE_DIR}/estimator/worksheet.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/run_record_text.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/worksheet_text.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/worksheet_formats.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/text_formats.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/visible_text.cpp
                            ${PROJECT_SOURCE_DIR}/estimator/report_html.cpp
                            PROPERTIES COMPILE_OPTIONS -fno-exceptions)

# The libraries' own source lists (CMakeLists.txt), compiled into the one program.
add_executable(brisalven_web ${RUNTIME_SOURCES} ${NUMBER_SOURCES} ${CONSOLE_SOURCES}
               ${ESTIMATOR_SOURCES} ${PLATFORM_COMMON_SOURCES} ${BROWSER_HOST_SOURCES})
target_include_directories(brisalven_web PRIVATE ${PROJECT_SOURCE_DIR})
# Only the functions that catch a run's end (exception_catchers.txt, their mangled names) are
# compiled to catch: everywhere else a call is a plain call, not a round trip through
# JavaScript that Asyncify must instrument as if it might wait. The frames an end unwinds
# between its throw and its catch own nothing to clean up. A catch left off the list is lost:
# the browser tests end runs every way.
set(WEB_EXCEPTION_CATCHERS ${PROJECT_SOURCE_DIR}/platform/browser/exception_catchers.txt)
target_compile_options(brisalven_web PRIVATE
  "SHELL:-sEXCEPTION_CATCHING_ALLOWED=@${WEB_EXCEPTION_CATCHERS}")
get_target_property(WEB_PROGRAM_SOURCES brisalven_web SOURCES)
set_source_files_properties(${WEB_PROGRAM_SOURCES}
                            PROPERTIES OBJECT_DEPENDS ${WEB_EXCEPTION_CATCHERS})
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/platform/browser/page)
set(WEB_NEVER_WAITS ${PROJECT_SOURCE_DIR}/platform/browser/asyncify_never_waits.txt)
# The page's ES modules bundled by Debian's esbuild into two scripts: page.js and what it imports
# (the screen, the keys, the loading and the run), which goes in before the run-time starts, in
# the page, minified with the rest; and page_later.js (the worksheet, the house, the links'
# coding), which the first question does not need: a file of its own, fetched once it is drawn.
file(GLOB WEB_PAGE_MODULES CONFIGURE_DEPENDS ${WEB_PAGE_DIR}/*.js)
list(REMOVE_ITEM WEB_PAGE_MODULES ${WEB_PAGE_DIR}/sw.js)
find_program(ESBUILD_PROGRAM esbuild REQUIRED)
find_program(TERSER_PROGRAM terser REQUIRED)
set(WEB_PAGE_BUNDLE ${PROJECT_BINARY_DIR}/page_bundle.js)
set(WEB_PAGE_LATER_BUNDLE ${PROJECT_BINARY_DIR}/page_later_bundle.js)
add_custom_command(OUTPUT ${WEB_PAGE_BUNDLE}
  COMMAND ${ESBUILD_PROGRAM} ${WEB_PAGE_DIR}/page.js --bundle --format=iife --target=es2019
          --log-level=warning --outfile=${WEB_PAGE_BUNDLE}
  DEPENDS ${WEB_PAGE_MODULES}
  VERBATIM)
add_custom_command(OUTPUT ${WEB_PAGE_LATER_BUNDLE}
  COMMAND ${ESBUILD_PROGRAM} ${WEB_PAGE_DIR}/page_later.js --bundle --format=iife --target=es2019
          --log-level=warning --outfile=${WEB_PAGE_LATER_BUNDLE}
  DEPENDS ${WEB_PAGE_MODULES}
  VERBATIM)
add_custom_target(brisalven_web_modules DEPENDS ${WEB_PAGE_BUNDLE})
add_dependencies(brisalven_web brisalven_web_modules)
# The link writes brisalven.js and brisalven.wasm into program/; the site takes the program
# and index.html with brisalven.js in it (see below).
set(WEB_PROGRAM_DIR ${PROJECT_BINARY_DIR}/program)
set_target_properties(brisalven_web PROPERTIES
  OUTPUT_NAME brisalven SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_PROGRAM_DIR}
  LINK_DEPENDS "${WEB_PAGE_BUNDLE};${WEB_NEVER_WAITS}")
# The link (wasm-opt) shrinks what the page fetches, which loads faster.
# Asyncify instruments every function that might reach a wait through a pointer;
# asyncify_never_waits.txt names the code that never does (allocation, strings, the C++
# ABI, the browser host's drawing, reading out and typing; the tones started, which wait only
# for the refusal's beep; the screen's printing and echoes, the bell included; the run's
# closing steps; the run's record written for the house's program, which renders the
# worksheet), which makes the program smaller and its start quicker. A name there must never
# lead to page_next_input; the link warns of one that matches nothing, which is taken out. Asyncify instruments after the link's optimizations: they run once more
# over what it wrote. The page's loading module instantiates the program that the page's head
# has begun to compile.
target_link_options(brisalven_web PRIVATE $<$<CONFIG:Release>:-Oz>
  $<$<CONFIG:Release>:-sBINARYEN_EXTRA_PASSES=-Oz>
  -sASYNCIFY -sASYNCIFY_REMOVE=@${WEB_NEVER_WAITS}
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFILESYSTEM=0 -sMALLOC=emmalloc
  -sINITIAL_MEMORY=4MB -sTOTAL_STACK=256KB -sALLOW_MEMORY_GROWTH=0 -sTEXTDECODER=2
  -sINCOMING_MODULE_JS_API=instantiateWasm,onRuntimeInitialized
  -sEXPORTED_FUNCTIONS=_brisalven_run,_brisalven_key,_brisalven_key_names,_brisalven_text,_brisalven_break,_brisalven_run_record,_brisalven_ended_by_break,_brisalven_entered
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8
  --pre-js ${WEB_PAGE_BUNDLE})

# Debian's terser minifies the JavaScript emscripten writes around page.js: names shortened and
# code the page never calls dropped, a quarter of what brisalven.js weighs gzipped. Module stays
# as it is named: the page's head hands the program's compilation over in it.
add_custom_command(TARGET brisalven_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${TERSER_PROGRAM} ${WEB_PROGRAM_DIR}/brisalven.js
          --compress toplevel=true,passes=2 --mangle toplevel=true,reserved=[Module]
          --output ${WEB_PROGRAM_DIR}/brisalven.js
  VERBATIM)

# The page with the program's JavaScript in it: it comes with the page, while brisalven.wasm is
# still on its way, and not a round trip and its bytes later (on a slow link the first question
# comes a sixth sooner). The house's program (web_house.cmake) and the site's other files as
# they are; the service worker named after the contents of them all.
add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${WEB_PAGE_DIR}/index.html -DSCRIPT=${WEB_PROGRAM_DIR}/brisalven.js
          -DOUT=${BRISALVEN_WEB_DIR}/index.html -DWORK=${PROJECT_BINARY_DIR}/page_minified
          -DESBUILD=${ESBUILD_PROGRAM} -DTERSER=${TERSER_PROGRAM}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_inline_script.cmake
  DEPENDS brisalven_web ${WEB_PAGE_DIR}/index.html ${PROJECT_SOURCE_DIR}/cmake/web_inline_script.cmake
  VERBATIM)
# The page's later part, minified as the program's JavaScript is.
add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/page_later.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${TERSER_PROGRAM} ${WEB_PAGE_LATER_BUNDLE}
          --compress toplevel=true,passes=2 --mangle toplevel=true
          --output ${BRISALVEN_WEB_DIR}/page_later.js
  DEPENDS ${WEB_PAGE_LATER_BUNDLE}
  VERBATIM)
add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/brisalven.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PROGRAM_DIR}/brisalven.wasm ${BRISALVEN_WEB_DIR}/brisalven.wasm
  DEPENDS brisalven_web
  VERBATIM)
set(WEB_STATIC_FILES manifest.webmanifest icon.svg)
foreach(name ${WEB_STATIC_FILES})
  add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/${name} ${BRISALVEN_WEB_DIR}/${name}
    DEPENDS ${WEB_PAGE_DIR}/${name}
    VERBATIM)
endforeach()
include(${PROJECT_SOURCE_DIR}/cmake/web_house.cmake)
set(WEB_SITE_FILES index.html page_later.js brisalven.wasm brisalven_house.js
    brisalven_house.wasm manifest.webmanifest icon.svg)
list(TRANSFORM WEB_SITE_FILES PREPEND ${BRISALVEN_WEB_DIR}/ OUTPUT_VARIABLE WEB_WORKER_INPUTS)
add_custom_command(OUTPUT ${BRISALVEN_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${BRISALVEN_WEB_DIR} -DTEMPLATE=${WEB_PAGE_DIR}/sw.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${WEB_WORKER_INPUTS} ${WEB_PAGE_DIR}/sw.js
          ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  VERBATIM)
list(APPEND WEB_SITE_FILES sw.js)

# Each file also gzipped and in brotli beside it, for a server that sends what the browser
# accepts (scripts/web does): a third of the bytes on the wire.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(BROTLI_PROGRAM brotli REQUIRED)
set(WEB_SITE_OUTPUTS ${WEB_WORKER_INPUTS} ${BRISALVEN_WEB_DIR}/sw.js)
foreach(name ${WEB_SITE_FILES})
  set(file ${BRISALVEN_WEB_DIR}/${name})
  add_custom_command(OUTPUT ${file}.gz ${file}.br
    COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${file}
    COMMAND ${BROTLI_PROGRAM} -f -k -q 11 ${file}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND WEB_SITE_OUTPUTS ${file}.gz ${file}.br)
endforeach()
add_custom_target(brisalven_web_page ALL DEPENDS ${WEB_SITE_OUTPUTS})

include(GNUInstallDirs)
set(WEB_INSTALLED_FILES ${WEB_SITE_FILES})
list(TRANSFORM WEB_INSTALLED_FILES PREPEND ${BRISALVEN_WEB_DIR}/)
set(WEB_INSTALLED_COMPRESSED ${WEB_INSTALLED_FILES})
list(TRANSFORM WEB_INSTALLED_COMPRESSED APPEND .gz OUTPUT_VARIABLE WEB_INSTALLED_GZ)
list(TRANSFORM WEB_INSTALLED_COMPRESSED APPEND .br OUTPUT_VARIABLE WEB_INSTALLED_BR)
install(FILES ${WEB_INSTALLED_FILES} ${WEB_INSTALLED_GZ} ${WEB_INSTALLED_BR}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brisalven/web)

# The engine as a JavaScript module, beside the page.
include(${PROJECT_SOURCE_DIR}/cmake/web_module.cmake)
