# Georectifying: the made scene is turned and shrunk as an aerial photograph might be
# (rimage georef with a rotation), control points picked on both are fitted (calc geocalc), and
# the photograph is rectified back onto the scene's grid through the fit.
# Usage: scripts/run examples/georef.tcl ?-out picture.png?
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]
exampleOptions "georef.tcl ?-out picture.png? ?-dir workdir?"
cd $dir
lassign [makeScene $dir] scene
set size 256
set photo [file join $dir photo.bsq]
set rectified [file join $dir rectified.bsq]
foreach path [list $photo $rectified] {
    rimage create overwrite -file $path -imgid BSQ -pixel BYTE -rows $size -columns $size -nbands 4
}
set angle 20
set scale 0.85
rimage georef -in $scene -out $photo -p @$angle,$scale -rs BI -o Y

# Where a scene position lies on the photograph, about the centres, with a picking error of up
# to half a pixel: the control points.
proc onPhoto {u v} {
    global angle scale size
    set a [expr {$angle * acos(-1) / 180.0}]
    set c [expr {$size / 2}]
    set x [expr {$c + $scale * (cos($a) * ($u - $c) - sin($a) * ($v - $c)) + rand() - 0.5}]
    set y [expr {$c + $scale * (sin($a) * ($u - $c) + cos($a) * ($v - $c)) + rand() - 0.5}]
    list [format %.2f $x] [format %.2f $y]
}
set points {}
set id 0
foreach {u v} {40 40 210 50 128 128 60 200 200 210 128 20} {
    lappend points [list 1 [incr id] $u $v {*}[onPhoto $u $v]]
}
set fit [calc geocalc -order 1 -data $points -file [file join $dir fit.par]]
puts "control points: $points"
puts "residuals {id dx dy}: [lindex $fit 0]"
puts "root-mean-square residuals in x, y and both: [lindex $fit 3]"
rimage georef -in $photo -out $rectified -p [file join $dir fit.par] -ov Y -rs BI -o Y

foreach view {sceneView photoView rectView} path [list $scene $photo $rectified] {
    image create gimg $view -file $path -comb 3/2/1 -palette 8/8/4
}
showViews "georectifying" {sceneView photoView rectView} \
    {"Scene" "Photograph with control points" "Rectified (rimage georef)"}
foreach point $points {
    lassign $point - - u v px py
    .c create oval [expr {12 + $u - 3}] [expr {12 + $v - 3}] [expr {12 + $u + 3}] [expr {12 + $v + 3}] \
        -outline yellow
    set left [expr {12 + $size + 12}]
    .c create oval [expr {$left + $px - 3}] [expr {12 + $py - 3}] [expr {$left + $px + 3}] \
        [expr {12 + $py + 3}] -outline yellow
}
update
finishPicture
