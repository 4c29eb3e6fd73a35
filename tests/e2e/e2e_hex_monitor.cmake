# The hex monitor over a host that sends raw bytes: both directions, with their times.
set(hex_monitor_e2e_cases both_directions)
foreach(case IN LISTS hex_monitor_e2e_cases)
  add_test(NAME e2e.hex_monitor.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hex_monitor_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.hex_monitor.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endforeach()
