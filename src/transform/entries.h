// The entries of the transform applications, as the rimage and calc commands call them:
// fn(prog, argc, argv) answers 2 after printing the usage, 1 when done, 0 on failure.
#pragma once

extern "C" {
int gconvAp(const char* prog, int argc, const char** argv);
int gRotateAp(const char* prog, int argc, const char** argv);
int cropRimgAp(const char* prog, int argc, const char** argv);
int copyRimgAp(const char* prog, int argc, const char** argv);
int georefRimgAp(const char* prog, int argc, const char** argv);
int dataRimgAp(const char* prog, int argc, const char** argv);
int rfmRimgAp(const char* prog, int argc, const char** argv);
int sectRimgAp(const char* prog, int argc, const char** argv);
int gFFTransAp(const char* prog, int argc, const char** argv);
int gtopAp(const char* prog, int argc, const char** argv);
int gmakefft(int argc, const char** argv);
}
