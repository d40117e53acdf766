# Progress meter and pause/abort hooks of the package; a console application replaces them.
proc meter.reset {args} {}
proc meter.set {args} {}
proc vornPause {args} { return 0 }
proc vornAbort {args} { return 0 }
