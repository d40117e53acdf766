# Screen forms of the display modules: rows of text, constant values and question fields in a
# toplevel of their own (the main window may be iconified). Field id keeps its text in _vask(id).

namespace eval ::vask {
    variable fields {}       ;# id type length of each question field
    variable interrupt 0     ;# the form may be cancelled
    variable message {}      ;# shown beside the cancel button
}

proc _vask.window {} {
    set w .vask
    if {![winfo exists $w]} {
        toplevel $w
        wm title $w Form
        wm withdraw $w
        frame $w.form
        frame $w.buttons
        pack $w.form -side top -fill both -expand 1 -padx 4 -pady 4
        pack $w.buttons -side bottom -fill x
        wm protocol $w WM_DELETE_WINDOW {_vask.finish 0}
        bind $w <Destroy> {if {"%W" eq ".vask"} {set ::_vask(return) 0; set ::_vask(done) 1}}
    }
    return $w
}

proc _vask.clear {} {
    set w [_vask.window]
    foreach child [winfo children $w.form] {destroy $child}
    foreach child [winfo children $w.buttons] {destroy $child}
    array unset ::_vask {[0-9]*}
    set ::vask::fields {}
    set ::vask::interrupt 0
    set ::vask::message {}
    return
}

# Places a widget at a character row and column of the form.
proc _vask.place {widget row column} {
    grid $widget -row $row -column $column -sticky w
}

proc _vask.line {row text} {
    set w [_vask.window].form
    set label $w.line$row
    destroy $label
    label $label -text $text -font TkFixedFont -anchor w
    _vask.place $label $row 0
}

proc _vask.const {value type row column length} {
    set w [_vask.window].form
    set label $w.const${row}_$column
    destroy $label
    label $label -text $value -font TkFixedFont -width $length -anchor w
    _vask.place $label $row 1
}

proc _vask.ques {id value type row column length} {
    set w [_vask.window].form
    set entry $w.ques$id
    set ::_vask($id) $value
    entry $entry -textvariable ::_vask($id) -width [expr {max($length, 1)}] -font TkFixedFont
    _vask.place $entry $row 1
    lappend ::vask::fields [list $id $type $length]
    return $entry
}

proc _vask.intrpt_ok {} {
    set ::vask::interrupt 1
    return
}

proc _vask.intrp_msg {{message {}}} {
    set ::vask::message $message
    return
}

proc _vask.finish {result} {
    if {$result == 0 && !$::vask::interrupt} return
    if {$result} {
        foreach field $::vask::fields {
            lassign $field id type length
            catch {_vask.parseInput $id $type $length}
        }
    }
    set ::_vask(return) $result
    set ::_vask(done) 1
}

# Shows the form and waits until it is accepted (1) or cancelled (0) into _vask(return).
proc _vask.call {} {
    set w [_vask.window]
    foreach child [winfo children $w.buttons] {destroy $child}
    button $w.buttons.ok -text OK -command {_vask.finish 1}
    pack $w.buttons.ok -side left -padx 4 -pady 4
    if {$::vask::interrupt} {
        button $w.buttons.cancel -text Cancel -command {_vask.finish 0}
        pack $w.buttons.cancel -side left -padx 4 -pady 4
        if {$::vask::message ne ""} {
            label $w.buttons.message -text $::vask::message
            pack $w.buttons.message -side left
        }
    }
    bind $w <Return> {_vask.finish 1}
    bind $w <Escape> {_vask.finish 0}
    set ::_vask(return) 0
    set ::_vask(done) 0
    wm deiconify $w
    raise $w
    foreach field $::vask::fields {
        focus $w.form.ques[lindex $field 0]
        break
    }
    while {!$::_vask(done)} {vwait ::_vask(done)}
    if {[winfo exists $w]} {wm withdraw $w}
    return
}
