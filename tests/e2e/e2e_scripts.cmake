# The scripts around the build.
foreach(case progress_filter plain_build_warnings plain_build_program_only)
  add_test(NAME e2e.scripts.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts_test.sh ${case})
endforeach()
