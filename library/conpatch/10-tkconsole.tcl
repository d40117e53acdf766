# Connects Tk's own console window to the package console. Evaluated in the application
# interpreter of a host that has Tk's console; the procedures live in the console's interpreter,
# which reaches the application (and its vorn command) through consoleinterp.
console eval {
    proc tkConsoleOutput {stream text} {
        ::tk::ConsoleOutput $stream $text
    }

    # A line typed while a read waits goes to the reader, not to the interpreter.
    proc tkConsoleInput {} {
        set ::consoleCmdLine ""
        if {![winfo exists .console]} return
        set ::vornReading 1
        rename ::tk::ConsoleInvoke ::tk::vornConsoleInvoke
        proc ::tk::ConsoleInvoke {args} {
            set line [.console get limit end-1c]
            .console insert end \n
            .console mark set limit end-1c
            .console mark set output end-1c
            set ::consoleCmdLine "$line\n"
            set ::vornReading 0
        }
        bind .console <Destroy> {+set ::vornReading 0}
        while {$::vornReading && [winfo exists .console]} {vwait ::vornReading}
        rename ::tk::ConsoleInvoke {}
        rename ::tk::vornConsoleInvoke ::tk::ConsoleInvoke
    }

    proc tkConsoleXY {column line} {}

    proc clear {} {
        .console delete 1.0 end
        ::tk::ConsolePrompt
    }

    # Tk's console has no meter: the title shows the progress.
    proc meter.set {path fraction label} {
        wm title . "Console - $label[expr {round($fraction * 100)}]%"
        update idletasks
    }

    proc meter.reset {path} {
        wm title . Console
        update idletasks
    }

    proc vornPause {} {
        while {[consoleinterp eval {vorn status}] == 2} {
            after 50 {set ::vornTick 1}
            vwait ::vornTick
        }
    }

    proc vornAbort {} {
        ::tk::ConsoleOutput stderr "Aborted\n"
    }
}
