# cmake -DPAGE=index.html -DSCRIPT=brisalven.js -DOUT=site/index.html -DWORK=DIR -DESBUILD=PATH
#       -DTERSER=PATH -P web_inline_script.cmake:
# writes the page with the script in it, in place of its <script src="brisalven.js"></script>,
# and the rest of it as small as it reads the same: its style sheet minified by esbuild, its head
# script by terser, its comments left out and the blanks that indent its lines.
file(READ ${SCRIPT} script)
string(TOLOWER "${script}" lower)
foreach(breaks_out "</script" "<!--")
  string(FIND "${lower}" "${breaks_out}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} holds ${breaks_out}, which would end or upset the page's <script>")
  endif()
endforeach()
file(READ ${PAGE} page)

# The first element named `tag` of the page, its contents put through the command that follows
# (which reads the file `in` and writes `out`).
function(minify_first tag in out)
  set(open "<${tag}>")
  set(close "</${tag}>")
  string(FIND "${page}" "${open}" from)
  string(FIND "${page}" "${close}" to)
  if(from EQUAL -1 OR to LESS from)
    message(FATAL_ERROR "${PAGE} has no ${open}")
  endif()
  string(LENGTH "${open}" open_length)
  math(EXPR from "${from} + ${open_length}")
  math(EXPR length "${to} - ${from}")
  string(SUBSTRING "${page}" 0 ${from} before)
  string(SUBSTRING "${page}" ${from} ${length} contents)
  string(SUBSTRING "${page}" ${to} -1 after)
  file(WRITE ${in} "${contents}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${tag} of ${PAGE} not minified")
  endif()
  file(READ ${out} minified)
  string(STRIP "${minified}" minified)
  set(page "${before}${minified}${after}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
minify_first(style ${WORK}/page.css ${WORK}/page.min.css
             ${ESBUILD} ${WORK}/page.css --minify --log-level=warning --outfile=${WORK}/page.min.css)
# Not its names: Module is the program's, which the head hands its compilation in.
set(ENV{NODE_PATH} /usr/share/nodejs)
minify_first(script ${WORK}/head.js ${WORK}/head.min.js
             ${TERSER} ${WORK}/head.js --compress passes=2 --mangle --output ${WORK}/head.min.js)

string(FIND "${page}" "<!--" from)
while(NOT from EQUAL -1)
  string(SUBSTRING "${page}" ${from} -1 rest)
  string(FIND "${rest}" "-->" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${PAGE} has a comment without its end")
  endif()
  string(SUBSTRING "${page}" 0 ${from} before)
  math(EXPR length "${length} + 3")
  string(SUBSTRING "${rest}" ${length} -1 rest)
  set(page "${before}${rest}")
  string(FIND "${page}" "<!--" from)
endwhile()
string(REGEX REPLACE "\n[ \t\n]*" "\n" page "${page}")

set(marker "<script src=\"brisalven.js\"></script>")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no ${marker}")
endif()
string(REPLACE "${marker}" "<script>${script}</script>" page "${page}")
file(WRITE ${OUT} "${page}")
