# The Debian package made from this build tree: installed, found from a clean shell and
# removed without a trace (as root), and checked by lintian.
e2e_script_cases(package_e2e_cases ${CMAKE_CURRENT_LIST_DIR}/package_test.sh)
foreach(case IN LISTS package_e2e_cases)
  add_test(NAME e2e.package.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${case} ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e.package.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
endforeach()
