# The outputs of random piped runs against each other and against the worksheet's JSON Schema,
# in Debian's python3 with python3-jsonschema (scripts/debian-packages-test).
add_test(NAME outputs.random_runs
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/output/worksheet_outputs.py
                 --brisalven $<TARGET_FILE:brisalven>
                 --schema ${PROJECT_SOURCE_DIR}/docs/worksheet.schema.json)
set_tests_properties(outputs.random_runs PROPERTIES TIMEOUT 300)
