# Tests that wait on the real clock, labelled slow: make test leaves them out
# (ctest -LE slow), and CI runs them after it (ctest -L slow). Read by ctest
# after the discovered tests; Make_Test.SlowLabelNamesItsTests checks that each
# name here is still a test.
set_tests_properties(Limits.IdleLimitOfOneRealMinute PROPERTIES LABELS slow)
