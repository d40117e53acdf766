// The shared check of the pixel data a probed description claims against the file's size.
#include <algorithm>
#include <limits>

#include "core/console.h"
#include "core/file.h"
#include "store/cache.h"

namespace vorn {

namespace {

// The run of records from dataOffset that the raw layouts read; volumes without a seek
// procedure lie one after another.
DataClaim recordRun(int fd, const ImageHead& head, const FormatOps& ops) {
  const Record rule = imageTypeRule(head.imageType).record;
  ImageHead raised = head;
  raiseRecordBytes(raised, rule);
  DataClaim claim;
  claim.least = static_cast<int64_t>(raised.recordBytes) * (rule == Record::bandLine ? raised.bands : 1);
  const int64_t volumes = ops.seekVolume == nullptr && head.volumes > 1 ? head.volumes : 1;
  // A frame count beyond any file saturates rather than wraps.
  if (__builtin_mul_overflow(pixelDataBytes(raised), volumes, &claim.claimed))
    claim.claimed = std::numeric_limits<int64_t>::max();
  claim.held = std::clamp<int64_t>(fileSize(fd) - head.dataOffset, 0, claim.claimed);
  return claim;
}

}  // namespace

bool checkClaimedData(int fd, const char* path, const ImageHead& head, const void* formatData) {
  const FormatOps& ops = formatOps(head.imageType);
  DataClaim claim;
  if (ops.claim != nullptr) {
    claim = ops.claim(fd, head, formatData);
  } else {
    switch (ops.layout) {
      case Layout::bandSequential:
      case Layout::bandInterleaved:
      case Layout::pixelRows:
      case Layout::bottomUpRows:
        claim = recordRun(fd, head, ops);
        break;
      default:
        return true;
    }
  }
  return claimHeld(path, claim);
}

bool claimHeld(const char* path, const DataClaim& claim) {
  if (claim.held < claim.least) {
    printError("%s holds %lld bytes of pixel data, less than one line of each band (%lld)\n", path,
               static_cast<long long>(claim.held), static_cast<long long>(claim.least));
    return false;
  }
  if (claim.held < claim.claimed) {
    printError("Warning: %s holds %lld bytes of pixel data, %lld fewer than its header claims\n", path,
               static_cast<long long>(claim.held), static_cast<long long>(claim.claimed - claim.held));
  }
  return true;
}

}  // namespace vorn
