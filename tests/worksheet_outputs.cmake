# The outputs of random piped runs against each other and against the worksheet's JSON Schema,
# in Debian's python3 with python3-jsonschema (scripts/debian-packages-test).
add_test(NAME outputs.random_runs
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/output/worksheet_outputs.py
                 --brisalven $<TARGET_FILE:brisalven>
                 --schema ${PROJECT_SOURCE_DIR}/docs/worksheet.schema.json)
set_tests_properties(outputs.random_runs PROPERTIES TIMEOUT 300)

# The HTML report of a house against the JSON records; printed in headless chromium where the
# browser tests can run.
add_test(NAME outputs.report
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/output/report_outputs.py
                 --brisalven $<TARGET_FILE:brisalven> --house ${PROJECT_SOURCE_DIR}/docs/house.csv)
find_program(REPORT_CHROMEDRIVER chromedriver)
execute_process(COMMAND /usr/bin/python3 -c "import selenium"
                RESULT_VARIABLE report_selenium_missing OUTPUT_QUIET ERROR_QUIET)
if(REPORT_CHROMEDRIVER AND NOT report_selenium_missing)
  add_test(NAME outputs.report_pages
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/output/report_outputs.py
                   --brisalven $<TARGET_FILE:brisalven> --house ${PROJECT_SOURCE_DIR}/docs/house.csv
                   --pages)
  set_tests_properties(outputs.report_pages PROPERTIES LABELS browser TIMEOUT 120)
endif()
