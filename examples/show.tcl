# The main example: shows a colour image in a window.
# Usage: scripts/run examples/show.tcl ?imagefile? ?seconds? ?-out picture.png? ?-dir workdir?
# Without a file a colour ramp is made; the window stays until it is closed, or for the given
# seconds. With -out (which scripts/run gives when there is no display) the picture is written
# to that file and the script ends.
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
set usage "show.tcl ?imagefile? ?seconds? ?-out picture.png? ?-dir workdir?"
set words [exampleOptions $usage]
if {[llength $words] > 2} {error "usage: $usage"}
lassign $words path seconds
if {$path eq ""} {
    set path [file join $dir ramp.ppm]
    set f [open $path wb]
    puts -nonewline $f "P6\n256 128\n255\n"
    for {set y 0} {$y < 128} {incr y} {
        for {set x 0} {$x < 256} {incr x} {
            puts -nonewline $f [binary format c3 [list $x [expr {2 * $y}] [expr {255 - $x}]]]
        }
    }
    close $f
}
image create gimg imageView -file $path -comb 1/2/3 -palette 8/8/4
set size "[image width imageView] x [image height imageView]"
showViews [file tail $path] {imageView} [list "[file tail $path], $size"]
puts "Vorn [package present Vorn]: showing $path, $size"
finishPicture
if {$seconds ne ""} {
    after [expr {int($seconds * 1000)}] exit
}
