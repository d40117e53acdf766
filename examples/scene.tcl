# Makes a plausible four-band scene (blue, green, red, near infrared) over a terrain of hills,
# with the elevation model beside it: water in the valleys, forest on the slopes, meadows higher
# up, then rock and snow. Sourced by the examples; needs the package loaded.
# makeScene dir ?size?  writes dir/scene.bsq (bytes) and dir/dem.bsq (heights in metres, 16 bits,
# over cells of 10 m) and answers the two paths.

proc sceneHeight {x y size} {
    # Hills as Gaussian bumps, in units of the scene's side, plus a gentle ripple.
    set u [expr {double($x) / $size}]
    set v [expr {double($y) / $size}]
    set h 0.0
    foreach {cx cy r a} {0.30 0.35 0.18 0.95 0.72 0.28 0.14 0.75 0.62 0.72 0.22 0.85 0.18 0.80 0.10 0.45} {
        set h [expr {$h + $a * exp(-(($u - $cx) ** 2 + ($v - $cy) ** 2) / (2.0 * $r * $r))}]
    }
    return [expr {$h + 0.04 * sin(23.0 * $u + 7.0 * $v) + 0.03 * cos(31.0 * $v - 11.0 * $u)}]
}

# The cover classes: the height each begins at, and its blue, green, red and infrared levels.
set sceneCover {
    0.00 {70 60 35 12}
    0.22 {45 80 40 150}
    0.55 {70 105 85 120}
    0.78 {105 108 112 95}
    0.93 {215 220 225 190}
}

proc sceneReflectance {h} {
    global sceneCover
    set refl [lindex $sceneCover 1]
    foreach {start cover} $sceneCover {
        if {$h >= $start} {set refl $cover}
    }
    return $refl
}

proc makeScene {dir {size 256}} {
    set heights {}
    for {set y 0} {$y < $size} {incr y} {
        set row {}
        for {set x 0} {$x < $size} {incr x} {lappend row [sceneHeight $x $y $size]}
        lappend heights $row
    }
    set bands {{} {} {} {}}
    set dem {}
    set step [expr {1.0 / $size}]
    for {set y 0} {$y < $size} {incr y} {
        set row [lindex $heights $y]
        set next [lindex $heights [expr {min($y + 1, $size - 1)}]]
        for {set x 0} {$x < $size} {incr x} {
            set h [lindex $row $x]
            set x1 [expr {min($x + 1, $size - 1)}]
            # Sun from the north-west: brighter where the ground faces it.
            set gx [expr {([lindex $row $x1] - $h) / $step}]
            set gy [expr {([lindex $next $x] - $h) / $step}]
            set light [expr {max(0.35, min(1.3, 1.0 - 0.12 * ($gx + $gy)))}]
            set noise [expr {0.95 + 0.1 * rand()}]
            set i 0
            foreach r [sceneReflectance $h] {
                lset bands $i end+1 [expr {min(255, int($r * $light * $noise))}]
                incr i
            }
            lappend dem [expr {int(1000.0 * $h)}]
        }
    }
    set scene [file join $dir scene.bsq]
    set demFile [file join $dir dem.bsq]
    rimage create overwrite -file $scene -imgid BSQ -pixel BYTE -rows $size -columns $size -nbands 4 \
        -dx 10 -dy 10
    set tag [rimage open $scene]
    rimage data -in $tag -data "BSQ 1 4 0 0 $size $size [concat {*}$bands]" -u 0
    rimage close $tag
    rimage create overwrite -file $demFile -imgid BSQ -pixel SHORT -rows $size -columns $size -nbands 1
    set tag [rimage open $demFile]
    rimage data -in $tag -data "BSQ 1 1 0 0 $size $size $dem" -u 0
    rimage close $tag
    return [list $scene $demFile]
}
