// Free space on the file system of an open file, for the header writers' space check.
#pragma once

namespace vorn {

// Bytes available to the process on the file system that holds fd, or -1 when unknown.
double freeDiskBytes(int fd);

// True when needed bytes fit; otherwise prints the writer's message (a format with a %.0f-like
// "Requested"/"Available" pair) and answers false.
bool enoughDisk(int fd, double needed, const char* message);

}  // namespace vorn
