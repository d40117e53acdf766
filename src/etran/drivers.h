// The interactive expression drivers of the etran command: they read expressions from the
// package console and show checks, trees, symbol lists, values and timings.
#pragma once

namespace vorn {

void parser0();  // the stack checker
void parser1();  // tree and symbol list
void parser2();  // compile one statement, ask for values, run and time it
void parser3();  // the parser interface: statements until "end", then values, runs and results

}  // namespace vorn
