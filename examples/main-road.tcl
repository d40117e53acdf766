# The main road: a scene is clustered into land-cover classes, its terrain is shaded, and scene,
# classes and relief are shown side by side.
# Usage: scripts/run ?image? ?-dem DEM? ?-out picture.png? ?-dir workdir?
# Without an image a four-band scene over hills is made. Without a DEM the relief is shaded from
# the made scene's terrain, or from the image's first band. With -out (which scripts/run gives
# when there is no display) the picture is written to that file and the script ends.
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]

set usage "main-road.tcl ?image? ?-dem DEM? ?-out picture.png? ?-dir workdir?"
set words [exampleOptions $usage -dem]
if {[llength $words] > 1} {error "usage: $usage"}
set image [lindex $words 0]
if {$image ne ""} {set image [file normalize $image]}
# The clustering leaves its cluster file in the current directory.
cd $dir

if {$image eq ""} {
    lassign [makeScene $dir] image madeDem
    if {$dem eq ""} {set dem $madeDem}
    set title "a made scene"
} else {
    set title [file tail $image]
}
set scene [rimage open $image]
set bands [rimage cget $scene -nbands]
if {$dem eq ""} {set dem $scene}

# The results are made anew: an image that opens would be written into, keeping its size.
file delete [file join $dir classes.bmp] [file join $dir relief.bsq]
# Clusters: at most 8 classes from every band; the palette shows each class's mean colour, with
# red, green and blue from bands 3, 2, 1 of a scene that has them.
set order [expr {$bands >= 3 ? "3,2,1" : "1"}]
rimage gisoc -in $scene -out [file join $dir classes.bmp] -nc 8 -s $order
# Shaded relief over cells of 10 m, sun from the north-west, 45 degrees up, heights at 0.4 (the
# gradients are four times the terrain's).
rimage gdem -dem $dem -shade [file join $dir relief.bsq] -op LAMBERT -az 315 -va 45 -dx 10 -dy 10 -zs 0.02

set comb [expr {$bands >= 3 ? "3/2/1" : "1"}]
image create gimg sceneView -file $scene -comb $comb -palette 8/8/4
image create gimg classView -file [file join $dir classes.bmp]
image create gimg reliefView -file [file join $dir relief.bsq] -func LINEAR

showViews "the main road" {sceneView classView reliefView} \
    [list "Scene: $title" "Classes (rimage gisoc)" "Shaded relief (rimage gdem)"]
puts "Vorn [package present Vorn]: the main road of $title; its files are in $dir"
finishPicture
