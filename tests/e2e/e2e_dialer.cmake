# The Dialing Directory in the real binary: edit an entry, dial it, hang up, store.
set(dialer_e2e_cases dial_and_hang_up)
foreach(case IN LISTS dialer_e2e_cases)
  add_test(NAME e2e.dialer.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dialer_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.dialer.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
