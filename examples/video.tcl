# Playing a video: an MPEG decoder (mpeg2d) decodes a small stream into its display image, which
# a gimg view shows as it plays, over and over.
# Usage: scripts/run examples/video.tcl ?stream? ?-out picture.png?
# Without a stream a short test clip of the repository plays.
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
set words [exampleOptions "video.tcl ?stream? ?-out picture.png? ?-dir workdir?"]
set stream [lindex $words 0]
if {$stream eq ""} {set stream [file join $here .. tests data mpeg m2.m2v]}
set stream [file normalize $stream]

# The display image is named after the decoder: clip.
mpeg2d create clip -b $stream -q
image create gimg frame -file clip -mx 4 -my 4
showViews "playing [file tail $stream]" {frame} [list [file tail $stream]]
if {$out eq ""} {
    # A picture every 120 ms, from the start again after the last, while the window is open.
    proc step {} {
        set before [mpeg2d next clip ?]
        mpeg2d next clip
        if {[mpeg2d next clip ?] == $before} {mpeg2d rewind clip}
        after 120 step
    }
    after 120 step
    return
}
# Headless: every picture is decoded, and the last one is the picture written.
while {1} {
    set before [mpeg2d next clip ?]
    mpeg2d next clip
    if {[mpeg2d next clip ?] == $before} break
}
frame update
update
puts "decoded [mpeg2d next clip ?] pictures of [file tail $stream]"
finishPicture
