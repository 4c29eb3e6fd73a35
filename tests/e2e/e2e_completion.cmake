# The shell completions: bash's function called as bash calls it, zsh's typed into zsh, and
# both installed where the shells' loaders look.
e2e_script_cases(completion_cases ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh)
foreach(case IN LISTS completion_cases)
  add_test(NAME e2e.completion.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${case}
      $<TARGET_FILE:nelmo_app> ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e.completion.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endforeach()
