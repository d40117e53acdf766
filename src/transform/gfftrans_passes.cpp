// The passes of rimage gfftrans: rows in blocks, columns in strips whose width is a power of
// two, each read from the raw input, the FFT input or the output written so far.
#include <algorithm>
#include <span>

#include "numeric/fft.h"
#include "transform/fftfile.h"
#include "transform/gfftrans.h"

namespace vorn {

namespace {

int outFd(const GfftRun& run) {
  return run.file->fd();
}

// Rows past the source repeat the last row and run back; columns past it mirror about the
// last column without repeating it.
int mirrorRow(int r, int rows) {
  return r < rows ? r : 2 * rows - 1 - r;
}

int mirrorColumn(int c, int columns) {
  return c < columns ? c : 2 * columns - 2 - c;
}

// Columns firstCol … firstCol + nCols − 1 of padded rows firstRow … as (value, 0) pairs, or with
// reals as the values alone, at the start of each row's place.
void readRaw(const GfftRun& run, float* out, int firstRow, int nRows, int firstCol, int nCols,
             bool reals = false) {
  // Whole source rows of real values need no mirrored columns: they are read in place.
  const bool inPlace = reals && firstCol == 0 && nCols == run.sourceColumns;
  std::vector<float> line(inPlace ? 0 : static_cast<size_t>(run.sourceColumns));
  const int step = reals ? 1 : 2;
  for (int i = 0; i < nRows; ++i) {
    float* row = out + static_cast<size_t>(i) * nCols * 2;
    if (inPlace) {
      readFloatBILData(run.input.get(), mirrorRow(firstRow + i, run.sourceRows), 0, nCols, run.readBand, row);
      continue;
    }
    readFloatBILData(run.input.get(), mirrorRow(firstRow + i, run.sourceRows), 0, run.sourceColumns,
                     run.readBand, line.data());
    // The columns inside the source straight across, then the mirrored ones.
    const int inside = std::clamp(run.sourceColumns - firstCol, 0, nCols);
    for (int j = 0; j < inside; ++j) row[step * j] = line[firstCol + j];
    for (int j = inside; j < nCols; ++j) row[step * j] = line[mirrorColumn(firstCol + j, run.sourceColumns)];
    if (!reals) {
      for (int j = 0; j < nCols; ++j) row[2 * j + 1] = 0;
    }
  }
}

long long samplesOf(int a, int b) {
  return static_cast<long long>(a) * b;
}

// A block of rows in real/imaginary form from where this pass reads.
void fetchRows(GfftRun& run, float* data, int firstRow, int nRows, bool fromOutput) {
  if (fromOutput) {
    readFftBlock(outFd(run), run.head, data, firstRow, nRows);
    if (run.outputPowerPhase) powerPhaseToRi(data, samplesOf(nRows, run.columns));
  } else if (run.raw) {
    readRaw(run, data, firstRow, nRows, 0, run.columns);
  } else {
    readFftBlock(run.input->fd, run.inputHead, data, firstRow, nRows);
    if (isPowerPhase(run.inputType)) powerPhaseToRi(data, samplesOf(nRows, run.columns));
  }
}

void fetchStrip(GfftRun& run, float* data, int firstCol, int nCols, bool fromOutput) {
  if (fromOutput) {
    readFftSegment(outFd(run), run.head, data, firstCol, nCols);
    if (run.outputPowerPhase) powerPhaseToRi(data, samplesOf(run.rows, nCols));
  } else if (run.raw) {
    readRaw(run, data, 0, run.rows, firstCol, nCols);
  } else {
    readFftSegment(run.input->fd, run.inputHead, data, firstCol, nCols);
    if (isPowerPhase(run.inputType)) powerPhaseToRi(data, samplesOf(run.rows, nCols));
  }
}

int blockRows(const GfftRun& run) {
  return static_cast<int>(std::max<long long>(1, run.bufferBytes / (8LL * run.columns)));
}

int stripColumns(const GfftRun& run) {
  int w = 1;
  while (w < run.columns && 2LL * w * run.rows * 8 <= run.bufferBytes) w *= 2;
  return w;
}

void rowPass(GfftRun& run, int dir, bool withFilter, bool last) {
  const FftTables tables = makeFftTables(run.columns, dir);
  const int step = blockRows(run);
  const bool fromOutput = run.outputWritten;
  for (int r0 = 0; r0 < run.rows; r0 += step) {
    const int n = std::min(step, run.rows - r0);
    std::span<float> data(run.work.data(), static_cast<size_t>(samplesOf(n, run.columns)) * 2);
    if (!fromOutput && run.raw) {
      // Raw rows are real: the transform takes their values without the zeros between them.
      readRaw(run, data.data(), r0, n, 0, run.columns, true);
      fftRealRows(data, n, run.columns, dir, tables);
    } else {
      fetchRows(run, data.data(), r0, n, fromOutput);
      fftRows(data, n, run.columns, dir, tables);
    }
    if (withFilter && run.filter != nullptr)
      run.filter(&run.filterParams, data.data(), 0, run.columns, r0, n);
    if (run.op == kXPP) riToPowerPhase(data.data(), samplesOf(n, run.columns));
    writeFftBlock(outFd(run), run.head, data.data(), r0, n, last);
  }
  run.outputWritten = true;
  run.outputPowerPhase = run.op == kXPP;
}

void columnPass(GfftRun& run, int dir, bool withFilter, bool last) {
  const FftTables tables = makeFftTables(run.rows, dir);
  const int w = stripColumns(run);
  const bool fromOutput = run.outputWritten;
  const bool toPowerPhase = isPowerPhase(run.head.type);
  for (int c0 = 0; c0 < run.columns; c0 += w) {
    std::span<float> data(run.work.data(), static_cast<size_t>(samplesOf(run.rows, w)) * 2);
    fetchStrip(run, data.data(), c0, w, fromOutput);
    fftColumns(data, run.rows, w, dir, tables);
    if (withFilter && run.filter != nullptr) run.filter(&run.filterParams, data.data(), c0, w, 0, run.rows);
    if (toPowerPhase) riToPowerPhase(data.data(), samplesOf(run.rows, w));
    writeFftSegment(outFd(run), run.head, data.data(), c0, w, last);
  }
  run.outputWritten = true;
  run.outputPowerPhase = toPowerPhase;
}

// The input's rows as stored, filtered; a power/phase spectrum is filtered as the real/imaginary
// spectrum it stands for, so its power scales by |H| and its phase only turns where H < 0.
void filterPass(GfftRun& run, bool last) {
  const int step = blockRows(run);
  const bool powerPhase = isPowerPhase(run.inputType);
  for (int r0 = 0; r0 < run.rows; r0 += step) {
    const int n = std::min(step, run.rows - r0);
    float* data = run.work.data();
    const long long samples = samplesOf(n, run.columns);
    readFftBlock(run.input->fd, run.inputHead, data, r0, n);
    if (powerPhase) powerPhaseToRi(data, samples);
    run.filter(&run.filterParams, data, 0, run.columns, r0, n);
    if (powerPhase) riToPowerPhase(data, samples);
    writeFftBlock(outFd(run), run.head, data, r0, n, last);
  }
  run.outputWritten = true;
  run.outputPowerPhase = powerPhase;
}

void copyPass(GfftRun& run, bool toPowerPhase) {
  const int step = blockRows(run);
  for (int r0 = 0; r0 < run.rows; r0 += step) {
    const int n = std::min(step, run.rows - r0);
    float* data = run.work.data();
    const long long samples = samplesOf(n, run.columns);
    if (run.raw) {
      readRaw(run, data, r0, n, 0, run.columns);
    } else {
      readFftBlock(run.input->fd, run.inputHead, data, r0, n);
    }
    const bool isPP = !run.raw && isPowerPhase(run.inputType);
    if (toPowerPhase && !isPP) riToPowerPhase(data, samples);
    if (!toPowerPhase && isPP) powerPhaseToRi(data, samples);
    writeFftBlock(outFd(run), run.head, data, r0, n, true);
  }
  run.outputWritten = true;
  run.outputPowerPhase = toPowerPhase;
}

}  // namespace

void runGfftPasses(GfftRun& run) {
  const bool inverse = run.dir < 0;
  if (inverse && run.filter != nullptr && run.op <= kXYPP) filterPass(run, false);
  switch (run.op) {
    case kXRI:
    case kXPP:
      rowPass(run, run.dir, !inverse, true);
      break;
    case kYRI:
    case kYPP:
      columnPass(run, run.dir, !inverse, true);
      break;
    case kXYRI:
    case kXYPP:
      rowPass(run, run.dir, false, false);
      columnPass(run, run.dir, !inverse, true);
      break;
    case kXY:
      rowPass(run, 1, false, false);
      columnPass(run, 1, true, false);
      rowPass(run, -1, false, false);
      columnPass(run, -1, false, true);
      break;
    case kXX:
      rowPass(run, 1, true, false);
      rowPass(run, -1, false, true);
      break;
    case kYY:
      columnPass(run, 1, true, false);
      columnPass(run, -1, false, true);
      break;
    case kFLTR:
      filterPass(run, true);
      break;
    case kRI:
      copyPass(run, false);
      break;
    case kPP:
      copyPass(run, true);
      break;
    default:
      break;
  }
}

}  // namespace vorn
