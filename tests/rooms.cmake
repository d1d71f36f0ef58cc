# brisalven --rooms as a user runs it: the command line, its statuses and the README's table
# (column, from bsdextrautils in scripts/debian-packages-test).
add_test(NAME rooms.command_line
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/rooms/rooms_command.sh $<TARGET_FILE:brisalven>
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(rooms.command_line PROPERTIES TIMEOUT 60)
