# Loads the package, then runs the script named first with the other words as its argv. In the
# console variant the script is optional: the console window takes the typed commands.
lappend auto_path $env(VORN_PKG_DIR)
if {$env(VORN_CONSOLE)} {
    set gimgHome $env(VORN_PKG_DIR)
    load [file join $gimgHome libvorn[info sharedlibextension]] Console
} else {
    package require Vorn
}
set argv0 [lindex $argv 0]
set argv [lrange $argv 1 end]
set argc [llength $argv]
if {$argv0 ne ""} {source $argv0}
