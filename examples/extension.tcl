# An outside C extension: examples/extension/negative.c is compiled against the package's
# headers and shared library, loaded, and its command "negative" turns a band of the made scene
# into its negative through the store.
# Usage: scripts/run examples/extension.tcl ?-out picture.png? ?-dir workdir? ?-include DIR?
# or, against an installed copy: TCLLIBPATH=PREFIX/lib wish8.6 examples/extension.tcl ?…?
# DIR is the folder holding vorn/image.h: by default PREFIX/include for an installed copy (the
# folder beside PREFIX/lib/vorn3.4), else the repository's include/.
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
source [file join $here scene.tcl]
exampleOptions "extension.tcl ?-out picture.png? ?-dir workdir? ?-include DIR?" -include
cd $dir

# The package folder is where Vorn was loaded from; the extension links its libvorn.so.
set pkgDir [file normalize [lindex [package ifneeded Vorn [package present Vorn]] end]]
if {$include eq ""} {
    set include [file join [file dirname [file dirname $pkgDir]] include]
    if {![file exists [file join $include vorn image.h]]} {set include [file join $here .. include]}
}
# The flags of an outside extension: Tcl's include folder (tclConfig.sh), X11's (empty where it
# is the system's), the package's headers, and libvorn.so found at run time through an rpath.
set tclConfig [exec sh -c {. /usr/lib/tcl8.6/tclConfig.sh && echo "$TCL_INCLUDE_SPEC"}]
set x11 [exec pkg-config --cflags x11]
set library [file join $dir libnegative[info sharedlibextension]]
exec cc -shared -fPIC -O2 -Wall -I$include {*}$tclConfig {*}$x11 [file join $here extension negative.c] \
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
