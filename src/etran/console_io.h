// Console input and cursor control for the interactive expression drivers.
#pragma once

#include <string>

namespace vorn {

// Reads one line from the console input path, without its newline and cut to 255 bytes; false at
// the end of input or with no console.
bool readConsoleLine(std::string& line);
// Clears the console window and moves its cursor ("clear" and "tkConsoleXY" of the console
// scripts); nothing, and no error left behind, when those are missing.
void clearConsoleWindow();
void moveConsoleCursor(int column, int line);
// The process's user CPU time in microseconds.
long cpuMicroseconds();

}  // namespace vorn
