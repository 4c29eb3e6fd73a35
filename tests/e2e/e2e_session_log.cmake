# The session log against a host that records what it sends: byte for byte across SET UP, a
# capture and XMODEM, played back by scriptreplay; the bytes sent kept apart; a full disk; the
# session as text with its times.
set(session_log_e2e_cases across_setup_capture_xmodem sent_kept_apart full_disk text_log)
foreach(case IN LISTS session_log_e2e_cases)
  add_test(NAME e2e.session_log.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/session_log_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.session_log.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
