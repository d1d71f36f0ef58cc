# brisalven --compare over the example house and changed copies of it, in Debian's python3.
add_test(NAME outputs.compare
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/output/compare_outputs.py
                 --brisalven $<TARGET_FILE:brisalven> --docs ${PROJECT_SOURCE_DIR}/docs)
set_tests_properties(outputs.compare PROPERTIES TIMEOUT 60)
