# The page's modules that hold no page (the result link's coding, the worksheet item by item),
# under node's own test runner: no browser needed, only Debian's nodejs.
find_program(NODE_PROGRAM node)
if(NODE_PROGRAM)
  add_test(NAME page.modules
           COMMAND ${NODE_PROGRAM} --test ${CMAKE_CURRENT_SOURCE_DIR}/browser/page_modules_test.mjs)
  set_tests_properties(page.modules PROPERTIES LABELS page TIMEOUT 60)
endif()

# Tests of the web page: the site of the web build (scripts/build-web into the build's web/), in
# headless Debian chromium driven by python3-selenium. Left out where any of them is missing.
find_program(EMCMAKE_PROGRAM emcmake)
find_program(CHROMIUM_PROGRAM chromium)
find_program(CHROMEDRIVER_PROGRAM chromedriver)
# Debian's own python3, which has selenium, whatever python3 comes first on PATH.
set(BROWSER_TEST_PYTHON /usr/bin/python3)
execute_process(COMMAND ${BROWSER_TEST_PYTHON} -c "import selenium"
                RESULT_VARIABLE selenium_missing OUTPUT_QUIET ERROR_QUIET)
if(NOT EMCMAKE_PROGRAM OR NOT CHROMIUM_PROGRAM OR NOT CHROMEDRIVER_PROGRAM OR selenium_missing)
  message(STATUS "emscripten, chromium, chromium-driver or python3-selenium missing: the browser tests are left out")
  return()
endif()

set(BRISALVEN_WEB_BUILD ${PROJECT_BINARY_DIR}/web)
add_test(NAME browser.build_site
         COMMAND ${CMAKE_COMMAND} -E env WEB_BUILD_DIR=${BRISALVEN_WEB_BUILD}
                 ${PROJECT_SOURCE_DIR}/scripts/build-web)
set_tests_properties(browser.build_site PROPERTIES FIXTURES_SETUP browser_site LABELS browser
                     TIMEOUT 900)
add_test(NAME browser.install_site
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/web_site.sh ${CMAKE_COMMAND}
                 ${BRISALVEN_WEB_BUILD})
set_tests_properties(browser.install_site PROPERTIES FIXTURES_REQUIRED browser_site
                     LABELS browser TIMEOUT 120)

set(browser_cases
  all_zero every_menu run_time_overflow entry_overflow_and_redo entry_overflow_in_scaling
  ctrl_c
  break_button_during_refusal_beep ctrl_break colours insert_cursor refused_key_tones
  non_ascii_keys keys_left_to_the_browser keyboard_way_out key_field_follows_the_line announcements
  text_view_on_a_phone text_view_zoomed cursor_shows_in_forced_colours no_script truncated_program
  typeahead_while_loading one_program_request offline_after_a_visit offline_site_updates
  heap_stays_flat small_things
  site_described_and_installable
  worksheet_panel worksheet_waits_for_the_house worksheet_printed_on_one_page result_link result_link_in_the_same_tab
  result_link_of_old_and_malformed_fragments
  typeahead_dropped_at_the_end screen_keeps_its_size_after_a_run line_in_view_at_400_percent
  key_field_named_by_the_question worksheet_on_a_phone site_update_told
  house_of_two_rooms house_rooms_rearranged house_opened_from_a_file house_report_printed
  house_on_a_phone house_loaded_when_needed later_part_used_before_it_arrives)
foreach(case ${browser_cases})
  add_test(NAME browser.${case}
           COMMAND ${BROWSER_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser/browser_test.py
                   ${case} --site ${BRISALVEN_WEB_BUILD}/site --brisalven $<TARGET_FILE:brisalven>)
  set_tests_properties(browser.${case} PROPERTIES FIXTURES_REQUIRED browser_site LABELS browser
                       TIMEOUT 300)
endforeach()
