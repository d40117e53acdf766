# Virtual displays: a canvas showing a one-band byte memory image, which the display driver
# draws into, and the pointer input the driver asks of it.

# Makes the virtual display path over a new memory image of w x h pixels with 256 palette
# entries, and makes it the display the driver opens.
proc vdisp.create {path args} {
    array set option {-width 320 -height 240}
    foreach {name value} $args {
        if {![info exists option($name)]} {
            return -code error "unknown option \"$name\": must be -width or -height"
        }
        if {![string is integer -strict $value] || $value < 1} {
            return -code error "expected a positive size but got \"$value\""
        }
        set option($name) $value
    }
    # A window that is there already belongs to somebody else.
    canvas $path -width $option(-width) -height $option(-height) -highlightthickness 0 -borderwidth 0
    if {[catch {
        set tag [rimage open vdisp[incr ::_vdisp(count)] MRGB8 -columns $option(-width) -rows $option(-height)]
        set image [image create gimg -file $tag -layer 1]
        $path create image 0 0 -anchor nw -image $image -tags vdisp.image
    } message]} {
        destroy $path
        if {[info exists image]} {image delete $image}
        if {[info exists tag]} {rimage close $tag}
        return -code error $message
    }
    set ::_comb($path,class) vdisp
    set ::_comb($path,rimage) $tag
    set ::_vdisp($path,image) $image
    set ::virtural_display $path
    bind $path <Destroy> [list vdisp._destroyed $path %W]
    return $path
}

proc vdisp._destroyed {path window} {
    if {$window ne $path} return
    set ::_vdisp($path,click) destroyed
    catch {image delete $::_vdisp($path,image)}
    catch {rimage close $::_comb($path,rimage)}
    array unset ::_comb [string map {* \\* ? \\? [ \\[ ] \\]} $path],*
    unset -nocomplain ::_vdisp($path,image)
    if {[info exists ::virtural_display] && $::virtural_display eq $path} {unset ::virtural_display}
}

# Waits for a click on the display; answers "button x y" in image coordinates. shape is none,
# line or box, drawn from (x0, y0) to the pointer while waiting.
proc vdisp._click {path shape x0 y0} {
    if {![winfo exists $path]} {return -code error "no virtual display $path"}
    set variable ::_vdisp($path,click)
    set $variable {}
    if {$shape ne "none"} {
        $path create $shape $x0 $y0 $x0 $y0 -outline red -tags vdisp.rubber
        if {$shape eq "line"} {$path itemconfigure vdisp.rubber -outline {} -fill red}
        bind $path <Motion> [list vdisp._stretch $path $x0 $y0 %x %y]
    }
    bind $path <ButtonPress> [list set $variable [list %b %x %y]]
    while {[set $variable] eq {}} {vwait $variable}
    set answer [set $variable]
    if {$answer eq "destroyed"} {return -code error "virtual display $path destroyed"}
    bind $path <ButtonPress> {}
    bind $path <Motion> {}
    $path delete vdisp.rubber
    lassign $answer button x y
    return [list $button [expr {int([$path canvasx $x])}] [expr {int([$path canvasy $y])}]]
}

proc vdisp._stretch {path x0 y0 x y} {
    $path coords vdisp.rubber $x0 $y0 [$path canvasx $x] [$path canvasy $y]
}

proc vdisp.get.point {path button x y} {
    return [vdisp._click $path none $x $y]
}

proc vdisp.get.line {path button x0 y0 x y} {
    lassign [vdisp._click $path line $x0 $y0] button x y
    return [list $button $x0 $y0 $x $y]
}

proc vdisp.get.box {path button x0 y0 x y} {
    lassign [vdisp._click $path rectangle $x0 $y0] button x y
    return [list $button $x0 $y0 $x $y]
}
