# Fourier filtering: the infrared band of the made scene goes to the frequency domain
# (rimage gfftrans), is filtered there by a bell (smoothing) and by a high-pass (edges), and comes
# back. Usage: scripts/run examples/fourier.tcl ?-out picture.png?
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]
exampleOptions "fourier.tcl ?-out picture.png? ?-dir workdir?"
cd $dir
lassign [makeScene $dir] scene
set spectrum [file join $dir spectrum.fft]
file delete $spectrum
rimage gfftrans -in $scene -out $spectrum -b 4 -op XYRI
set views {}
foreach {name filter} {smooth bell,12,2 edges high,30,2,1} {
    set filtered [file join $dir $name-spectrum.fft]
    set back [file join $dir $name.fft]
    file delete $filtered $back
    rimage gfftrans -in $spectrum -out $filtered -op FLTR -fp $filter
    rimage gfftrans -in $filtered -out $back -op XYRI
    # The real part of the way back is the filtered band.
    image create gimg ${name}View -file $back -comb 1 -func LINEAR
}
image create gimg bandView -file $scene -comb 4
showViews "Fourier filtering" {bandView smoothView edgesView} \
    {"Infrared band" "Bell filter (low pass)" "High pass"}
finishPicture
