# brisalven --rooms as a user runs it: the command line, its statuses and the README's table
# (column, from bsdextrautils in scripts/debian-packages-test).
add_test(NAME rooms.command_line
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_command.sh $<TARGET_FILE:brisalven>
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(rooms.command_line PROPERTIES TIMEOUT 60)

# Every JSON line valid by docs/rooms.schema.json and its worksheets by the worksheet's schema,
# in Debian's python3 with python3-jsonschema (scripts/debian-packages-test); the example house's
# rooms as piped runs of the program give them.
add_test(NAME rooms.outputs
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_outputs.py
                 --brisalven $<TARGET_FILE:brisalven> --docs ${PROJECT_SOURCE_DIR}/docs)
set_tests_properties(rooms.outputs PROPERTIES TIMEOUT 60)

# A batch stopped by SIGINT, SIGTERM or SIGHUP: whole records, no house row, the signal's end.
add_test(NAME rooms.stopped_by_a_signal
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_stopped.py
                 --brisalven $<TARGET_FILE:brisalven>)
set_tests_properties(rooms.stopped_by_a_signal PROPERTIES TIMEOUT 120)

# Standard error a terminal: the progress line, blanked for a message, and ended.
add_test(NAME rooms.progress_on_a_terminal
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_progress.py
                 --brisalven $<TARGET_FILE:brisalven>)
set_tests_properties(rooms.progress_on_a_terminal PROPERTIES TIMEOUT 60)

# A file of rooms is data: hostile names at a pseudo-terminal, quotes, the record limit however
# the bytes come, encodings, control codes in cells, unique names, the exact house total, a
# read error.
add_test(NAME rooms.as_data
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_as_data.py
                 --brisalven $<TARGET_FILE:brisalven>)
set_tests_properties(rooms.as_data PROPERTIES TIMEOUT 300)

# What Brisalven writes, --rooms reads: round trips of every output over the example house and
# 1,000 random rooms, its own output again byte for byte, --check, --carry.
add_test(NAME rooms.read_back
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_readback.py
                 --brisalven $<TARGET_FILE:brisalven> --docs ${PROJECT_SOURCE_DIR}/docs)
set_tests_properties(rooms.read_back PROPERTIES TIMEOUT 300)

# --columns: its wrong command lines, the chosen columns as the whole CSV has them, the JSON
# lines valid by docs/rooms.schema.json, its records read back.
add_test(NAME rooms.columns
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_columns.py
                 --brisalven $<TARGET_FILE:brisalven> --docs ${PROJECT_SOURCE_DIR}/docs)
set_tests_properties(rooms.columns PROPERTIES TIMEOUT 60)
