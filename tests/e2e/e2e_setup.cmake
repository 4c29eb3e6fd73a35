# SET UP in the real binary: the screens, a switch changing what keys send, USER MEMORY kept
# across starts, and quitting with the user's terminal restored.
set(setup_e2e_cases screens new_line vt52_mode store_and_reload unstored_change_lost recall
  restart_rereads output_during_setup ctrl_c_in_setup)
foreach(case IN LISTS setup_e2e_cases)
  add_test(NAME e2e.setup.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.setup.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
