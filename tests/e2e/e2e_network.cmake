# Network lines: refusals at start, ser2net in front of a socat pair, a scripted telnet server.
set(network_cases
  network_refused network_slow_connect ser2net_raw ser2net_reconnect ser2net_rfc2217
  telnet_negotiation rfc2217_notifications line_floods tcp_peer_reset rfc2217_baud_alone rfc2217_format rfc2217_modem_lines)
foreach(case IN LISTS network_cases)
  add_test(NAME e2e.network.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/posix_terminal_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.network.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
