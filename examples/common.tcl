# What the examples share: their options, a work folder, and showing or writing their picture.
# Every example takes ?-out picture.png? ?-dir workdir?; scripts/run gives -out without a display.
# Run outside scripts/run, an example loads the package from the package path (auto_path or
# TCLLIBPATH), as an installed copy is found.
package require Vorn

proc exampleOptions {usage {more {}}} {
    # Sets ::out, ::dir and a global for each option of more (-dem sets ::dem, "" by default) from
    # their words, and answers the other words.
    global argv env
    set ::out [expr {[info exists env(VORN_PICTURE)] ? $env(VORN_PICTURE) : ""}]
    set tmp [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}]
    set ::dir [file join $tmp vorn-[file rootname [file tail [info script]]]-[pid]]
    foreach option $more {set ::[string range $option 1 end] ""}
    set rest {}
    for {set i 0} {$i < [llength $argv]} {incr i} {
        set word [lindex $argv $i]
        if {$word in [list -out -dir {*}$more]} {
            if {$i + 1 >= [llength $argv]} {error "usage: $usage"}
            set ::[string range $word 1 end] [file normalize [lindex $argv [incr i]]]
        } else {
            lappend rest $word
        }
    }
    file mkdir $::dir
    return $rest
}

proc showViews {title views captions} {
    # Lays the gimg views out side by side on one canvas, each with its caption, in the main window.
    set pad 12
    set x $pad
    set tallest 0
    canvas .c -background #20242a -highlightthickness 0
    foreach view $views caption $captions {
        .c create image $x $pad -image $view -anchor nw
        set width [image width $view]
        set tallest [expr {max($tallest, [image height $view])}]
        .c create text [expr {$x + $width / 2}] 0 -text $caption -fill #e8e8e8 -anchor n \
            -font {Helvetica 11} -tags caption
        incr x [expr {$width + $pad}]
    }
    .c move caption 0 [expr {$tallest + 2 * $pad}]
    .c configure -width $x -height [expr {$tallest + 3 * $pad + 14}]
    pack .c
    wm title . "Vorn: $title"
    wm deiconify .
    update
}

proc finishPicture {{window .c}} {
    # With -out the canvas (or another window, as the screen shows it) is captured (blue, green,
    # red at depth 24) and written through a view of the capture, and the script ends; without it
    # the window stays.
    global out
    if {$out eq ""} return
    if {[winfo class $window] eq "Canvas"} {
        rimage canvas $window picture
    } else {
        raise [winfo toplevel $window]
        update
        rimage window picture $window
    }
    image create gimg pictureView -file picture -comb 3/2/1 -palette 8/8/4
    pictureView dump $out TKPHOTO 24 1 [list -format [string trimleft [file extension $out] .]]
    puts "Vorn [package present Vorn]: wrote the picture to $out"
    exit
}
