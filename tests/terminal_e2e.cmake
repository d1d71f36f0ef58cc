# End-to-end tests of the terminal host: the built programs run in a pseudo-terminal of a tmux
# server of their own, whose screen is read back with capture-pane.
add_executable(key_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/key_probe.cpp)
target_link_libraries(key_probe PRIVATE brisalven_terminal_host)

# The baseline of bench/terminal_figures.py's start-up figure.
add_executable(ncurses_start_baseline ${PROJECT_SOURCE_DIR}/bench/ncurses_start_baseline.cpp)
target_link_libraries(ncurses_start_baseline PRIVATE PkgConfig::NCURSESW)

find_program(TMUX_PROGRAM tmux)
find_package(Python3 COMPONENTS Interpreter)
if(NOT TMUX_PROGRAM OR NOT Python3_Interpreter_FOUND)
  message(WARNING "tmux or python3 missing: the terminal end-to-end tests are left out")
  return()
endif()

set(terminal_e2e_cases
  title_and_questions whole_run whole_run_24_rows editing break break_24_rows
  break_signal_from_outside overflow resize_mid_entry small_terminal_notice_gone_at_the_end
  suspend_and_resume sigterm sighup
  ctrl_backslash_moves_right other_ending_signals ignored_signals whole_run_small_terminals
  huge_terminals ending_signal_while_output_blocked modes_unreadable cause_of_plain_text_fallback
  terminal_reads_failing hand_back_write_failing key_storm paste_past_the_limit terminal_gone_without_sighup
  sigterm_while_suspended continued_in_background padded_terminal resize_storm
  typeahead_dropped_after_break sequences_under_other_terms slow_escape_sequence
  line_mode_without_term non_blocking_input
  piped_break_while_output_blocked piped_writes_interrupted piped_output_non_blocking
  output_non_blocking_at_a_terminal
  bright_colours_without_sixteen
  probe_keys probe_bell_and_cursor_shapes probe_eight_colours probe_ascii_locale
  probe_input_not_accepted unknown_and_dumb_terminal
  output_to_a_file output_to_a_file_after_a_break closed_standard_output output_to_another_terminal
  line_mode_output_to_a_file
  worksheet_below_the_screen refused_line_at_a_terminal)
foreach(case ${terminal_e2e_cases})
  add_test(NAME terminal_e2e.${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/terminal_e2e.py ${case}
            --brisalven $<TARGET_FILE:brisalven> --probe $<TARGET_FILE:key_probe>)
  set_tests_properties(terminal_e2e.${case} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()
