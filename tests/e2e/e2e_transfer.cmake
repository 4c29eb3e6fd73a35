# The file commands in the real binary: capture, upload and the directory command on a shell.
set(transfer_e2e_cases capture_upload_directory capture_closed_by_a_signal capture_full_disk upload_held_by_xoff)
foreach(case IN LISTS transfer_e2e_cases)
  add_test(NAME e2e.transfer.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/transfer_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.transfer.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
