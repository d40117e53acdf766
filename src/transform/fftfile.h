// Reading and writing FFT image files by descriptor: whole rows (blocks) and vertical strips of
// columns (segments) of complex samples, with the running statistics kept in the header.
#pragma once

#include <memory>
#include <string>

#include "core/file.h"
#include "formats/fft_head.h"

namespace vorn {

// A new FFT file for path (mode 0600, or the earlier file's), written beside it and put in its
// place by commit, so that a run that fails keeps the earlier file as it was: checks that the
// data fit on the file system and writes the header. Throws AppFailure, leaving no new file,
// when it cannot.
std::unique_ptr<ReplacingFile> createFftFile(const std::string& path, const FFTHead& head);
// Puts the finished file in place; throws AppFailure with the reason when that fails.
void commitFftFile(ReplacingFile& file, const std::string& path);
// The header of an open FFT file; throws AppFailure(message) when it is short or no FFT file.
FFTHead readFftHead(int fd, const std::string& message);
// Writes the 1024 header bytes at offset 0; throws AppFailure on failure.
void writeFftHead(int fd, const FFTHead& head);

// Rows firstRow … firstRow + nRows − 1, each head.columns complex samples, into buf.
void readFftBlock(int fd, const FFTHead& head, float* buf, int firstRow, int nRows);
// From every row, nCols samples from column firstCol, into buf + row · nCols samples.
void readFftSegment(int fd, const FFTHead& head, float* buf, int firstCol, int nCols);
// The reverse of the readers; withStats folds the samples into the header statistics first, a
// block row by row (each row a batch), a segment as one batch of all its rows in row order.
void writeFftBlock(int fd, FFTHead& head, const float* data, int firstRow, int nRows, bool withStats);
void writeFftSegment(int fd, FFTHead& head, const float* data, int firstCol, int nCols, bool withStats);

// Statistics: reset to an empty run, fold n (first, second) pairs, and finish (mean squares
// become standard deviations). Each extreme takes its test sample by sample; each sum of a batch
// adds sample k into partial sum k mod 4, and the four add up as (0 + 1) + (2 + 3).
void resetFftStats(FFTHead& head);
void foldFftStats(FFTHead& head, long long n, const float* samples);
// The same fold one sample and one component at a time, which foldFftStats must match bit for bit.
void foldFftStatsPlain(FFTHead& head, long long n, const float* samples);
void finishFftStats(FFTHead& head);

// (re, im) ↔ (power, phase) in place over n samples.
void riToPowerPhase(float* samples, long long n);
void powerPhaseToRi(float* samples, long long n);

}  // namespace vorn
