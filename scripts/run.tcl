# Loads the package, then runs the script named first with the other words as its argv.
lappend auto_path $env(VORN_PKG_DIR)
package require Vorn
set argv0 [lindex $argv 0]
set argv [lrange $argv 1 end]
set argc [llength $argv]
source $argv0
