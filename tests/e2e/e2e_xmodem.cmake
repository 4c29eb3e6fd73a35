# XMODEM both ways against lrzsz sx and rx on the program line, clean and through a noisy relay.
set(xmodem_e2e_cases receive_crc receive_checksum transmit_crc transmit_checksum receive_noisy
  transmit_noisy)
foreach(case IN LISTS xmodem_e2e_cases)
  add_test(NAME e2e.xmodem.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xmodem_test.sh ${case} $<TARGET_FILE:nelmo_app>)
  set_tests_properties(e2e.xmodem.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
