# Training and classifying: statistics of four cover classes are gathered from windows of the
# made scene (rimage gstat), each pixel is given the nearest class (rimage classify), and the
# classes are listed (rimage statinfo). Usage: scripts/run examples/classify.tcl ?-out picture.png?
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]
exampleOptions "classify.tcl ?-out picture.png? ?-dir workdir?"
cd $dir
lassign [makeScene $dir] scene

# Training windows: first row, first column, rows and columns of ground known to be each class.
set training {
    water  {4 4 24 24}
    forest {150 20 20 12}
    rock   {160 165 20 20}
    snow   {85 80 14 30}
}
set stats [file join $dir train.sta]
file delete $stats
foreach {name window} $training {
    lassign $window sr sc r c
    rimage gstat -in $scene -out $stats -stat $name -sr $sr -sc $sc -r $r -c $c
}
puts [rimage statinfo -in $stats -info MEAN]
set classes [file join $dir classes.bmp]
file delete $classes
rimage classify -in $scene -out $classes -stat $stats -o MAHALANOBIS -tshd 30
# The classes are numbered in their order of training; the next number, unknown, shows black.
image create gimg sceneView -file $scene -comb 3/2/1 -palette 8/8/4
image create gimg classView -file $classes
classView setIndices X {{0 #2860a0} {1 #2a6a2a} {2 #8c8c80} {3 white} {4 black}}
showViews "training and classifying" {sceneView classView} \
    {"Scene with four training windows" "Classes; meadows are untrained"}
foreach {name window} $training {
    lassign $window sr sc r c
    .c create rectangle [expr {12 + $sc}] [expr {12 + $sr}] [expr {12 + $sc + $c}] [expr {12 + $sr + $r}] \
        -outline yellow
}
update
finishPicture
