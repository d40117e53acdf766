# Helpers of the display tests: fixtures written at run time, pixels read back from the X server
# (through ImageMagick's import of one window), and the colours each visual can show.

# Loading the package iconifies the main window, which without a window manager stays mapped
# over the top left of the screen: withdraw it again.
wm withdraw .
update

# Writes a binary PPM (P6) of rows of {r g b} triplets.
proc writePPM {path rows} {
    set height [llength $rows]
    set width [llength [lindex $rows 0]]
    set f [open $path wb]
    puts -nonewline $f "P6\n$width $height\n255\n"
    foreach row $rows {
        foreach px $row { puts -nonewline $f [binary format c3 $px] }
    }
    close $f
}

# Writes raw bytes (one band, row after row).
proc writeRaw {path rows} {
    set f [open $path wb]
    foreach row $rows { puts -nonewline $f [binary format c* $row] }
    close $f
}

# The pixels of a window as rows of {r g b}, read from the server.
proc readPixels {win} {
    update idletasks
    update
    winfo pointerxy .
    set f [open "|import -display $::env(DISPLAY) -window [winfo id $win] -depth 8 ppm:-" rb]
    set data [read $f]
    close $f
    # Header: magic, width, height, maxval, each followed by white space.
    regexp {^P6\s+(\d+)\s+(\d+)\s+(\d+)\s} $data header width height maxval
    binary scan [string range $data [string length $header] end] cu* bytes
    set rows {}
    for {set y 0} {$y < $height} {incr y} {
        set row {}
        for {set x 0} {$x < $width} {incr x} {
            set i [expr {3 * ($y * $width + $x)}]
            lappend row [lrange $bytes $i [expr {$i + 2}]]
        }
        lappend rows $row
    }
    return $rows
}

# A borderless window showing image at the top left of the screen, over a known background.
proc showImage {image {background #123456} {options {}}} {
    destroy .t
    toplevel .t -bg $background
    wm overrideredirect .t 1
    wm geometry .t +0+0
    label .t.l -image $image -bd 0 -highlightthickness 0 -padx 0 -pady 0 -bg $background {*}$options
    pack .t.l
    raise .t
    tkwait visibility .t.l
    return .t.l
}

# The level a visual of the display's depth shows for an 8-bit level (5-6-5 at depth 16).
proc shownLevel {level channel} {
    switch [winfo depth .] {
        8 {
            # The 4 x 4 x 4 cube the colour tests allocate: levels 0, 85, 171 and 255; other
            # colours (a widget's background) get cells of their own.
            set cube {0 0 64 85 128 171 255 255}
            return [expr {[dict exists $cube $level] ? [dict get $cube $level] : $level}]
        }
        16 {
            set bits [expr {$channel == 1 ? 6 : 5}]
            set v [expr {$level >> (8 - $bits)}]
            return [expr {int($v * 255.0 / ((1 << $bits) - 1) + 0.5)}]
        }
        default { return $level }
    }
}

# The colour expected on screen for a source colour.
proc shownColour {rgb} {
    set out {}
    foreach v $rgb c {0 1 2} { lappend out [shownLevel $v $c] }
    return $out
}

# Compares two pixel grids; the result is "ok" or the first difference beyond tolerance.
proc comparePixels {got expected {tolerance 1}} {
    if {[llength $got] != [llength $expected] ||
            [llength [lindex $got 0]] != [llength [lindex $expected 0]]} {
        return "size [llength [lindex $got 0]]x[llength $got], expected\
                [llength [lindex $expected 0]]x[llength $expected]"
    }
    set y 0
    foreach grow $got erow $expected {
        set x 0
        foreach g $grow e $erow {
            foreach gv $g ev $e {
                if {abs($gv - $ev) > $tolerance} { return "($x,$y): $g, expected $e" }
            }
            incr x
        }
        incr y
    }
    return ok
}

# A grid of width x height built by a command giving the colour at (x, y).
proc gridOf {width height script} {
    set rows {}
    for {set y 0} {$y < $height} {incr y} {
        set row {}
        for {set x 0} {$x < $width} {incr x} { lappend row [uplevel 1 [list apply [list {x y} $script] $x $y]] }
        lappend rows $row
    }
    return $rows
}

# The colour of source pixel (column, row).
proc src {rows column row} {
    return [lindex $rows $row $column]
}

# Runs this test file again under a new X server of another depth (and options); answers the child's output
# and exit code. The server is ended afterwards. Servers started at the same moment by parallel
# tests can lose the race for a display number, so a server that does not come up is tried again.
proc runAtDepth {depth file {serverOptions {}}} {
    for {set try 0} {$try < 5} {incr try} {
        # The server writes its display number on fd 1; its warnings go elsewhere.
        set server [open "|Xvfb -displayfd 1 -screen 0 800x600x$depth -nolisten tcp $serverOptions 2>/dev/null" r]
        set display ""
        while {![string is integer -strict $display] && ![eof $server]} { gets $server display }
        if {![string is integer -strict $display]} {
            catch {close $server}
            after [expr {200 * ($try + 1)}]
            continue
        }
        set code [catch {
            exec env DISPLAY=:$display VORN_TEST_DEPTH=$depth [info nameofexecutable] \
                [file join [file dirname $file] .. run.tcl] $file 2>@1
        } output]
        catch {exec kill [pid $server]}
        catch {close $server}
        if {$code && [string match "*couldn't connect to display*" $output]} {
            after [expr {200 * ($try + 1)}]
            continue
        }
        return [list $code $output]
    }
    return [list 1 "no X server of depth $depth could be started"]
}
