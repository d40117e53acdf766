# The package needs Tk, whose first use in a process without it would end the process.
package ifneeded Vorn 3.4 [list apply {{dir} {
    package require Tk 8.6
    if {![info exists ::gimgHome] && ![info exists ::env(GHOME)]
            && ![info exists ::vornHome] && ![info exists ::env(VORN)]} {
        set ::gimgHome $dir
    }
    load [file join $dir libvorn[info sharedlibextension]] Vorn
}} $dir]
