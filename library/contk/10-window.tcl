# The console window of one application: a text area with a prompt, and a status line with the
# progress meter and the pause and abort buttons. Loaded into each console interpreter.

namespace eval ::con {
    variable line ""        ;# the line typed for tkConsoleInput
    variable reading 0      ;# 1 while tkConsoleInput waits
    variable history {}
    variable back 0
    variable scrollPending 0
    variable pending ""
}

proc ::con::build {} {
    wm geometry . 640x400
    frame .status
    frame .status.info
    canvas .status.info.meter -width 200 -height 16 -bd 1 -relief sunken -highlightthickness 0
    button .status.pause -text Pause -width 6 -command ::con::pause
    button .status.abort -text Abort -width 6 -command {vorn status 3}
    pack .status.info.meter -side left -padx 4 -pady 2
    pack .status.info -side left -fill x -expand 1
    pack .status.abort .status.pause -side right -padx 2 -pady 2
    pack .status -side bottom -fill x
    scrollbar .sb -command {.t yview}
    text .t -yscrollcommand {.sb set} -wrap char -height 20 -width 80 -undo 0 \
        -font TkFixedFont -highlightthickness 0
    .t tag configure stderr -foreground red3
    .t tag configure prompt -foreground blue4
    .t tag configure result -foreground gray20
    pack .sb -side right -fill y
    pack .t -side left -fill both -expand 1
    bind .t <Return> {::con::enter; break}
    bind .t <KP_Enter> {::con::enter; break}
    bind .t <BackSpace> {if {[.t compare insert <= limit]} break}
    bind .t <Delete> {if {[.t compare insert < limit]} break}
    bind .t <KeyPress> {+::con::guard %A}
    bind .t <Up> {::con::recall -1; break}
    bind .t <Down> {::con::recall 1; break}
    # Whichever console has the focus shows the output.
    bind . <FocusIn> setConStdIO
    bind . <Destroy> {if {"%W" eq "."} {set ::con::reading 0; set ::con::line ""}}
    wm protocol . WM_DELETE_WINDOW {vorn delete .}
    .t mark set out end-1c
    .t mark gravity out right
    .t mark set limit end-1c
    .t mark gravity limit left
    ::con::prompt
    focus .t
}

# Typing goes after the limit only.
proc ::con::guard {char} {
    if {$char ne "" && [.t compare insert < limit]} {.t mark set insert end}
}

proc ::con::prompt {} {
    set start [.t index end-1c]
    .t insert end "% " prompt
    .t mark set out $start
    .t mark set limit end-1c
    .t mark set insert end
    ::con::scroll
}

# Scrolling waits for one idle callback however much output came.
proc ::con::scroll {} {
    variable scrollPending
    if {$scrollPending} return
    set scrollPending 1
    after idle {set ::con::scrollPending 0; if {[winfo exists .t]} {.t see end}}
}

proc ::con::enter {} {
    variable reading
    variable history
    variable back
    set text [.t get limit end-1c]
    .t insert end \n
    .t mark set limit end-1c
    .t mark set out end-1c
    if {$reading} {
        set ::con::line "$text\n"
        set reading 0
        return
    }
    variable pending
    append pending $text
    if {![info complete $pending]} {
        append pending \n
        return
    }
    set command $pending
    set pending ""
    if {[string trim $command] eq ""} {
        ::con::prompt
        return
    }
    lappend history $command
    set back 0
    ::con::run $command
}

# Runs one command in the application; long operations see the events of the buttons meanwhile.
proc ::con::run {command} {
    vorn status 1
    set code [catch {conAppRec $command} result]
    vorn status 0
    .status.pause configure -text Pause
    if {![winfo exists .t]} return
    if {$result ne ""} {
        .t insert out $result [expr {$code ? "stderr" : "result"}] \n {}
    }
    ::con::prompt
}

proc ::con::recall {step} {
    variable history
    variable back
    set n [llength $history]
    if {$n == 0} return
    set back [expr {max(-$n, min(0, $back + $step))}]
    .t delete limit end-1c
    if {$back < 0} {.t insert limit [lindex $history end+[expr {$back + 1}]]}
    .t mark set insert end
}

proc ::con::pause {} {
    if {[vorn status] == 2} {
        vorn status 1
        .status.pause configure -text Pause
    } elseif {[vorn status] == 1} {
        vorn status 2
        .status.pause configure -text Resume
    }
}

# The package's console output: text goes before the prompt, never through puts.
proc tkConsoleOutput {stream text} {
    if {![winfo exists .t]} return
    .t insert out $text [expr {$stream eq "stderr" ? "stderr" : ""}]
    ::con::scroll
}

# One typed line with its newline in consoleCmdLine; "" (end of input) when the window goes.
proc tkConsoleInput {} {
    set ::consoleCmdLine ""
    if {![winfo exists .t]} return
    .t mark set limit end-1c
    .t mark set insert end
    focus .t
    set ::con::line ""
    set ::con::reading 1
    while {$::con::reading && [winfo exists .t]} {vwait ::con::reading}
    set ::consoleCmdLine $::con::line
}

proc tkConsoleXY {column line} {
    if {![winfo exists .t]} return
    set last [lindex [split [.t index end-1c] .] 0]
    while {$last < $line} {
        .t insert end \n
        incr last
    }
    set length [string length [.t get $line.0 "$line.0 lineend"]]
    if {$length < $column} {.t insert "$line.0 lineend" [string repeat " " [expr {$column - $length}]]}
    .t mark set out $line.$column
}

proc clear {} {
    if {![winfo exists .t]} return
    .t delete 1.0 end
    .t mark set out end-1c
    .t mark set limit end-1c
}

# The progress meter at .status.info.meter.
proc meter.set {path fraction label} {
    if {![winfo exists $path]} return
    set w [winfo width $path]
    set h [winfo height $path]
    if {$w <= 1} {set w [winfo reqwidth $path]; set h [winfo reqheight $path]}
    $path delete all
    $path create rectangle 0 0 [expr {$w * min(1.0, max(0.0, $fraction))}] $h -fill SteelBlue3 -outline {}
    $path create text [expr {$w / 2}] [expr {$h / 2}] \
        -text "$label[expr {round($fraction * 100)}]%" -font TkSmallCaptionFont
    update idletasks
}

proc meter.reset {path} {
    if {![winfo exists $path]} return
    $path delete all
    update idletasks
}

# Pause lasts while the status is 2; the buttons keep working meanwhile.
proc vornPause {} {
    while {[vorn status] == 2} {
        after 50 {set ::con::tick 1}
        vwait ::con::tick
    }
}

proc vornAbort {} {
    tkConsoleOutput stderr "Aborted\n"
}

::con::build
setConStdIO
