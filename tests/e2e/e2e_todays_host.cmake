# A host of today through the built-in shell line: UTF-8 text, a box, the keys as xterm sends
# them in vim and bash, a typed character beyond ASCII.
set(todays_host_cases utf8_text whiptail_box vim_keys bash_meta typed_utf8)
foreach(case IN LISTS todays_host_cases)
  add_test(NAME e2e.todays.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/todays_host_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.todays.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
