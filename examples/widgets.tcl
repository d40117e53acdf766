# Every combined widget of the GUI builder in one window: a folder whose pages hold the others.
# Usage: scripts/run examples/widgets.tcl ?-out picture.png? ?-dir workdir?  With -out (which
# scripts/run gives when there is no display) the window is written to that file, showing its
# first page, and the script ends.
set here [file dirname [file normalize [info script]]]
source [file join $here common.tcl]
exampleOptions "widgets.tcl ?-out picture.png? ?-dir workdir?"
wm title . "Combined widgets"
wm deiconify .

fold.create .f -labels {Entries Choices Colours} -fwidth 460 -fheight 300 \
    -btns {{-text Quit -command exit} {-text Disable -command toggleAll}}
pack .f -fill both -expand 1
set entries [fold.get .f Entries]
set choices [fold.get .f Choices]
set colours [fold.get .f Colours]

# Entries: a labelled frame with a number, a string entry and a pull-down list.
frm.create $entries.fr -label {-text Settings}
pack $entries.fr -padx 8 -pady 8 -anchor nw
set box [comb.get $entries.fr -pad]
num.create $box.size -label {-text Size -width 6} -max 100 -min 0 -init 10 -inc 5 -dec 5 -fmt %d
str.create $box.name -label {-text Name} -btn {-text Show -command showName} -layout left
pdl.create $box.kind -label {-text Kind -width 6} -items {raster vector {point cloud}}
pack $box.size $box.name $box.kind -fill x -pady 2
proc showName {} {
    global box
    popup.hide .pop
    .pop.msg configure -text "Name: [$box.name.ent get]"
    popup.post .pop $box.name s
    after 1500 {popup.hide .pop}
}

# Choices: a button group and a scrolled list.
gbtn.create $choices.g -label {-text Band} -layout vertical \
    -btns {{radio -text Red -variable band -value 1} {radio -text Green -variable band -value 2}
           {radio -text Blue -variable band -value 3} {check -text Stretch -variable stretch}}
set band 1
slis.create $choices.s -layout vh -items {scene1.tif scene2.tif dem.tif ortho.jpg mask.gif}
pack $choices.g $choices.s -side left -padx 8 -pady 8 -anchor n

# Colours: the palette; the sample shows the colour of the three numbers.
pal.create $colours.p
pack $colours.p -padx 8 -pady 8

# A popup shown next to the string entry.
popup.create .pop
popup.add .pop -msg label {-text {} -bg lightyellow -relief solid -bd 1}
pack .pop.msg

proc toggleAll {} {
    global entries choices
    foreach w [list $entries.fr $choices.g $choices.s] {
        if {[info exists ::_comb($w,STATES)]} {comb.ena $w} else {comb.dis $w}
    }
}

update
finishPicture .
