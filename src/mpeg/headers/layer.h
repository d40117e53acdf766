// One input stream of a decoder: its file, its byte source (elementary or packet layer), its
// bit reader and what its headers set for it alone.
#pragma once

#include <memory>

#include "mpeg/bits/bit_reader.h"
#include "mpeg/bits/stream_source.h"
#include "mpeg/headers/headers.h"

namespace vorn::mpeg {

struct Layer {
  int fd = -1;
  bool system = false;  // the stream is an MPEG-1 system or MPEG-2 PES stream
  StreamStart start;    // of the main stream: where its video begins
  std::unique_ptr<ByteSource> source;
  BitReader bits;
  LayerHeaders headers;

  // Starts reading from the start of the video, through the packet layer when system is set.
  void restart() {
    source = makeSource(fd, system, start.offset, start.toSequenceHeader);
    bits.attach(source.get());
  }
  void close();
  ~Layer() { close(); }
};

}  // namespace vorn::mpeg
