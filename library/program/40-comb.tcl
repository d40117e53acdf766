# Procedures of the combined widgets that the GUI builder calls and binds by name. At load time
# they make no window and print nothing.

# The arrow bitmaps of the number and pull-down widgets, by file name.
namespace eval ::comb {
    variable bitmaps {
        up.bmp {
#define up_width 12
#define up_height 5
static unsigned char up_bits[] = { 0x60, 0x00, 0xf0, 0x00, 0xf8, 0x01, 0xfc, 0x03, 0xfe, 0x07 };
        }
        down.bmp {
#define down_width 12
#define down_height 5
static unsigned char down_bits[] = { 0xfe, 0x07, 0xfc, 0x03, 0xf8, 0x01, 0xf0, 0x00, 0x60, 0x00 };
        }
        downarro.bmp {
#define downarro_width 14
#define downarro_height 14
static unsigned char downarro_bits[] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfc, 0x0f, 0xf8, 0x07, 0xf0, 0x03, 0xe0, 0x01, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
        }
        uparrow.bmp {
#define uparrow_width 14
#define uparrow_height 14
static unsigned char uparrow_bits[] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x00, 0xe0, 0x01, 0xf0, 0x03, 0xf8, 0x07, 0xfc, 0x0f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
        }
    }
}

proc _image.get {file name type} {
    if {$name in [image names]} {return $name}
    if {[dict exists $::comb::bitmaps $file]} {
        return [image create $type $name -data [dict get $::comb::bitmaps $file]]
    }
    image create $type $name -file $file
}

# Item clean-up: also called while the whole widget dies, so nothing may be assumed to exist.
proc comb.freeItem {w id} {
    unset -nocomplain ::_comb($w,$id) ::_comb($w,cf$id)
}
proc frm.freeItem {w id} {comb.freeItem $w $id}
proc popup.freeItem {w id} {comb.freeItem $w $id}
proc str.freeItem {w id} {comb.freeItem $w $id}
proc fold.freeItem {page id} {comb.freeItem $page $id}
proc gbtn.freeItem {w index} {comb.freeItem $w -btn$index}

# Folder: size the page windows to the canvas, then draw the tabs.
proc fold.winconfig {w} {
    if {![info exists ::_comb($w,pid)] || $::_comb($w,pid) eq ""} return
    set canv $::_comb($w,canv)
    if {![winfo exists $canv]} return
    set x $::_comb($w,cf-x)
    set top [expr {$::_comb($w,cf-y) + $::_comb($w,cf-dy) + $::_comb($w,cf-wy)}]
    set wx $::_comb($w,cf-wx)
    set width [expr {max(1, [winfo width $canv] - 2 * ($x + $wx))}]
    set height [expr {max(1, [winfo height $canv] - $top - $::_comb($w,cf-wy) - 2 * $x)}]
    foreach pid $::_comb($w,pid) {
        $canv itemconfigure w$pid -width $width -height $height
    }
    fold.page $w
}

proc fold.info {w pid} {
    if {![info exists ::_comb($w,pid)]} return
    set i [lsearch -exact $::_comb($w,pid) $pid]
    if {$i >= 0} {set ::_comb($w,info) [lindex $::_comb($w,labels) $i]}
}

proc fold.freePage {w pid {update {}}} {
    if {![info exists ::_comb($w,pid)]} return
    set i [lsearch -exact $::_comb($w,pid) $pid]
    if {$i < 0} return
    set ::_comb($w,pid) [lreplace $::_comb($w,pid) $i $i]
    set ::_comb($w,labels) [lreplace $::_comb($w,labels) $i $i]
    unset -nocomplain ::_comb($w,-$pid) ::_comb($w,cf-$pid)
    set canv [expr {[info exists ::_comb($w,canv)] ? $::_comb($w,canv) : ""}]
    if {$canv ne "" && [winfo exists $canv]} {$canv delete $pid w$pid}
    if {[info exists ::_comb($w,top)] && $::_comb($w,top) eq $pid} {
        set ::_comb($w,top) [lindex $::_comb($w,pid) 0]
    }
    if {$update ne "" && $canv ne "" && [winfo exists $canv] && $::_comb($w,pid) ne ""} {
        fold.page $w
    }
}

# Number entry: the value as text, shown also in a disabled or read-only entry.
proc num.get {w} {
    $::_comb($w,-ent) get
}

proc num.set {w value} {
    set e $::_comb($w,-ent)
    set state [$e cget -state]
    $e configure -state normal
    $e delete 0 end
    $e insert 0 $value
    $e configure -state $state
    num.changed $w
}

proc num.bindChange {w script} {
    lappend ::_comb($w,change) $script
    set e $::_comb($w,-ent)
    set call [string map {% %%} [list num.changed $w]]
    if {[string first $call [bind $e <KeyRelease>]] < 0} {
        bind $e <KeyRelease> +$call
    }
}

proc num.changed {w} {
    if {![info exists ::_comb($w,change)]} return
    foreach script $::_comb($w,change) {uplevel #0 $script}
}

# Palette: the colour of the three numbers, and the numbers of a colour.
proc pal.update {w args} {
    set colour #
    foreach c {r g b} {
        set v [string trim [num.get $w.$c]]
        if {![string is integer -strict $v]} return
        append colour [format %02x [expr {min(255, max(0, $v))}]]
    }
    uplevel #0 [linsert $args end $colour]
}

proc pal.set {w colour} {
    if {[catch {winfo rgb $w $colour} rgb]} return
    foreach c {r g b} v $rgb {num.set $w.$c [expr {$v / 257}]}
}

# Pull-down list.
proc pdl.selList {w x y} {
    set list $::_comb($w,-list)
    set i [$list nearest $y]
    if {$i >= 0 && [$list size] > 0} {
        set e $::_comb($w,-ent)
        set state [$e cget -state]
        $e configure -state normal
        $e delete 0 end
        $e insert 0 [$list get $i]
        $e configure -state $state
    }
    pdl.closeList $w
}

proc pdl.abort {w} {
    if {[info exists ::_comb($w,wf)] && [winfo exists $::_comb($w,wf)]
            && [wm state $::_comb($w,wf)] ne "withdrawn"} {
        pdl.closeList $w
    }
}

proc pdl.closeList {w} {
    if {![info exists ::_comb($w,wf)]} return
    if {[winfo exists $::_comb($w,wf)]} {wm withdraw $::_comb($w,wf)}
    if {[winfo exists $::_comb($w,-btn)]} {
        _image.get downarro.bmp downarro.bmp bitmap
        $::_comb($w,-btn) configure -image downarro.bmp -command [list pdl.openList $w]
    }
    if {[winfo exists $w]} {grab release $w}
    if {[info exists ::_comb($w,grab)]} {
        set restore $::_comb($w,grab)
        set ::_comb($w,grab) ""
        if {$restore ne ""} {catch {uplevel #0 $restore}}
    }
}

# Scrolled list.
proc slis.setList {w items} {
    set list $::_comb($w,-list)
    $list delete 0 end
    $list insert end {*}$items
}
