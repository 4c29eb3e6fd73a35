# The terminal in tmux: programs on a pty, keys, the exit paths, serial devices via socat.
set(posix_terminal_cases
  program_output program_environment term_option installed_binary manual_page printer_bytes printer_command_ended printer_text kitty_keys_quit kitty_keys_term kitty_keys_segv escape_time settings_directory settings_home settings_refused typed_keys quit_with_prefix quit_with_xterm_sequence
  sigterm sigint sighup terminal_hang_up crash_signal refusal_at_start idle_hold keys_during_flood idle_beeps idle_program_ended shell_exit shell_end_of_file small_terminal device_line_parameters device_pinned_speed device_pinned_format
  ending_signal_USR1 ending_signal_USR2 ending_signal_ALRM ending_signal_XCPU ending_signal_RTMIN
  printer_never_reads_quit printer_never_reads_sigterm printer_fifo_without_reader
  stuck_host_paste slow_host_paste
  device_typed_keys device_usual_command_line device_profile config_refused device_second_instance device_uucp_lock device_unplugged device_own_terminal printer_own_terminal device_speed_not_taken device_reused_number
  program_old_copies program_first_key program_locale bad_options
  history_search_and_copy history_flood_while_viewing history_resize_while_viewing
  job_control_stops history_mouse_wheel history_signal_while_viewing history_quit_while_viewing history_off help_overlay)
foreach(case IN LISTS posix_terminal_cases)
  add_test(NAME e2e.posix.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/posix_terminal_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.posix.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
