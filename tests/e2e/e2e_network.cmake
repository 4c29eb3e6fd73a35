# Network lines: refusals at start, ser2net in front of a socat pair, a scripted telnet server.
# The cases are the labels of the script's case statement.
set(network_script ${CMAKE_CURRENT_SOURCE_DIR}/posix_network_test.sh)
e2e_script_cases(network_cases ${network_script})
foreach(case IN LISTS network_cases)
  add_test(NAME e2e.network.${case}
    COMMAND bash ${network_script} ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.network.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
