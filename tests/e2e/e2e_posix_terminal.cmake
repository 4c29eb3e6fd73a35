# The terminal in tmux, one script per area (posix_AREA_test.sh, their helpers in posix_lib.sh):
# programs on a pty, keys, start-up, the exit paths, serial devices via socat, the printer, the
# history view and a recorded session played back. The cases are the labels of each script's
# case statement.
foreach(area keys start exit devices programs printer history play)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/posix_${area}_test.sh)
  e2e_script_cases(posix_terminal_cases ${script})
  foreach(case IN LISTS posix_terminal_cases)
    add_test(NAME e2e.posix.${case} COMMAND bash ${script} ${case} $<TARGET_FILE:nelmo_app>)
    set_tests_properties(e2e.posix.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
  endforeach()
endforeach()
