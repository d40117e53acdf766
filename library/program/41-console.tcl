# Console requests that only a console window carries out; elsewhere they do nothing.
proc tkConsoleXY {args} {}
proc clear {args} {}
