# Runs one tcltest file in wish with the built package on the auto_path; exits non-zero when a
# test failed, so that CTest sees it.
package require tcltest 2
wm withdraw .
lappend auto_path $env(VORN_PKG_DIR)
set file [lindex $argv 0]
set ::tcltest::testSingleFile false
::tcltest::configure -testdir [file dirname $file] -singleproc 1 -verbose e
set ::vornTestData $env(VORN_TEST_DATA)
# cleanupTests ends a non-interactive Tk application itself, with code 0, unless told otherwise;
# and a file's own cleanupTests resets the counters, so the failures are counted here first.
::tcltest::testConstraint interactive 1
set ::vornFailed 0
rename ::tcltest::cleanupTests ::tcltest::vornCleanupTests
proc ::tcltest::cleanupTests {args} {
    incr ::vornFailed $::tcltest::numTests(Failed)
    uplevel 1 [list ::tcltest::vornCleanupTests {*}$args]
}
set code [catch {uplevel #0 [list source $file]} message]
if {$code} { puts stderr "error sourcing $file: $message\n$::errorInfo" }
::tcltest::cleanupTests 1
exit [expr {$code || $::vornFailed ? 1 : 0}]
