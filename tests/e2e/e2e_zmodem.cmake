# ZMODEM, YMODEM and XMODEM-1K through lrzsz both ways on every kind of line, started by the
# host's header or by the commands, and cancelled in the middle.
set(zmodem_e2e_cases exec_receive exec_send commands_without_auto_start cancel_receive
  quit_during_receive cancel_send ser2net_tcp ser2net_rfc2217 telnet_receive telnet_send ymodem_batch xmodem_1k
  missing_program)
foreach(case IN LISTS zmodem_e2e_cases)
  add_test(NAME e2e.zmodem.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/zmodem_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.zmodem.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
