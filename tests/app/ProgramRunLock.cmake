# Read by ctest after the tests of tests_app are discovered. The program run as a whole opens its
# windows on the X display that every window test shares: those tests take the display's lock, so
# that no other test's drag or click lands on the program's window.
foreach(test IN LISTS tests_app_TESTS)
  if(test MATCHES "^ProgramRunTest\\.")
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK xpointer)
  endif()
endforeach()
