set a 1
proc p {x} {return [expr {$x * 2}]}
