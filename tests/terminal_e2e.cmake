# End-to-end tests of the terminal host: the built programs run in a pseudo-terminal of tmux,
# whose screen is read back with capture-pane.
add_executable(key_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/key_probe.cpp)
target_link_libraries(key_probe PRIVATE brisalven_platform)
