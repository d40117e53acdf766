# The main example: shows a colour image in a window.
# Usage: scripts/run examples/show.tcl ?imagefile? ?seconds?  Without a file a colour ramp is
# made; the window stays until it is closed, or for the given seconds (run headless, it closes at once).
lassign $argv path seconds
if {$path eq ""} {
    set path [file join [file dirname [file normalize [info script]]] .. build ramp.ppm]
    file mkdir [file dirname $path]
    set f [open $path wb]
    puts -nonewline $f "P6\n256 128\n255\n"
    for {set y 0} {$y < 128} {incr y} {
        for {set x 0} {$x < 256} {incr x} {
            puts -nonewline $f [binary format c3 [list $x [expr {2 * $y}] [expr {255 - $x}]]]
        }
    }
    close $f
}
image create gimg picture -file $path -comb 1/2/3 -palette 8/8/4
wm deiconify .
wm title . "Vorn: [file tail $path]"
label .view -image picture -bd 0
pack .view
puts "Vorn [package present Vorn]: showing $path, [image width picture] x [image height picture]"
if {$seconds eq "" && [string match *xvfb-run* [expr {[info exists env(XAUTHORITY)] ? $env(XAUTHORITY) : ""}]]} {
    set seconds 0
}
if {$seconds ne ""} {
    update
    after [expr {int($seconds * 1000)}] exit
}
