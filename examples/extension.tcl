# An outside C extension: examples/extension/negative.c is compiled against the package's
# headers and shared library, loaded, and its command "negative" turns a band of the made scene
# into its negative through the store. Usage: scripts/run examples/extension.tcl ?-out picture.png?
# ?-include DIR? (the folder holding vorn/image.h: the repository's include/ by default; for an
# installed copy, PREFIX/include).
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]
exampleOptions "extension.tcl ?-out picture.png? ?-dir workdir? ?-include DIR?" -include
if {$include eq ""} {set include [file join $here .. include]}
cd $dir

# The package folder is where Vorn was loaded from; the extension links its libvorn.so.
set pkgDir [lindex [package ifneeded Vorn [package present Vorn]] end]
set tclConfig [exec sh -c {. /usr/lib/tcl8.6/tclConfig.sh && echo "$TCL_INCLUDE_SPEC"}]
set library [file join $dir libnegative[info sharedlibextension]]
exec cc -shared -fPIC -O2 -Wall -I$include {*}$tclConfig [file join $here extension negative.c] \
    -o $library [file join $pkgDir libvorn[info sharedlibextension]] -Wl,-rpath,$pkgDir 2>@1
load $library Negative

lassign [makeScene $dir] scene
set copy [file join $dir negative.bsq]
file copy -force $scene $copy
set tag [rimage open $copy]
image create gimg sceneView -file $scene -comb 4
image create gimg negativeView -file $tag -comb 4
puts "mean of the negative infrared band: [negative $tag 4]"
showViews "an outside extension" {sceneView negativeView} \
    {"Infrared band" "After \"negative\" (a C extension)"}
finishPicture
