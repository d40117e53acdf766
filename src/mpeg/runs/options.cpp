// Option words of a decoder, their usage text and the information lines.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "mpeg/bits/error.h"
#include "mpeg/runs/display.h"
#include "mpeg/runs/options.h"
#include "mpeg/runs/runs.h"

namespace vorn::mpeg {

namespace {

constexpr const char* kVersion = "VORN/MPEG2 V1.0";
constexpr const char* kCredit = "MPEG-1 and MPEG-2 video decoding of the Vorn image package";

// The name after an option word, or null when the word is the last or the next one is an option.
const char* nameAfter(int argc, const char* const* argv, int& i) {
  // The index moves on only when a name is taken, so the loop in parseOptions then skips that
  // word. A name that begins with a dash cannot be given this way.
  if (i + 1 >= argc || argv[i + 1][0] == '-') return nullptr;
  return argv[++i];
}

// The name after an option word that cannot do without one.
const char* requiredName(int argc, const char* const* argv, int& i, const char* missing) {
  const char* name = nameAfter(argc, argv, i);
  if (name == nullptr) raise(missing);
  return name;
}

}  // namespace

// Built afresh for each picture by decodeOne, so the decoding core works from the current options.
// The names of the main and enhancement streams are not part of it; rewindLocked passes them to
// rewindStreams directly.
DecoderSettings Options::settings() const {
  DecoderSettings s;
  s.quiet = quiet;
  s.referenceIdct = referenceIdct;
  s.twoStreams = twoStreams;
  s.spatialFiles = spatial;
  s.ersatz = ersatz;
  s.bigPicture = bigPicture;
  s.frameStore = frameStore;
  s.lowerPattern = lowerName;
  s.substitutePattern = substituteName;
  return s;
}

// Returns a reference to one string shared by all decoders: assigning to it changes the name used
// by each decoder that later opens a display image without an output name.
std::string& defaultDisplayName() {
  static std::string name = "mpeg2.dec";
  return name;
}

void printUsage(const char* version, const char* credit, const char* prog) {
  std::string text = std::string("\n") + version + ", " + credit + "\n";
  text += std::string("Usage:  ") + prog + " {options}\n";
  text +=
      "Options: -b  file  main bitstream (base or spatial enhancement layer)\n"
      "         -cn file  conformance report (n: level)\n"
      "         -e  file  enhancement layer bitstream (SNR or Data Partitioning)\n"
      "         -f        store/display interlaced video in frame format\n"
      "         -g        concatenated file format for substitution method (-x)\n"
      "         -in file  information & statistics report  (n: level)\n"
      "         -l  file  file name pattern for lower layer sequence\n"
      "                   (for spatial scalability)\n"
      "         -on file  output format (0:YUV 1:SIF 2:TGA 3:PPM 4:X11 5:X11HiQ 6:RIMG)\n"
      "         -q        disable warnings to stderr\n"
      "         -r        use double precision reference IDCT\n"
      "         -t        enable low level tracing to stdout\n"
      "         -u  file  print user_data to stdio or file\n"
      "         -vn       verbose output (n: level)\n"
      "         -x  file  filename pattern of picture substitution sequence\n\n"
      "File patterns:  for sequential filenames, \"printf\" style, e.g. rec%d\n"
      "                 or rec%d%c for fieldwise storage\n"
      "Levels:        0:none 1:sequence 2:picture 3:slice 4:macroblock 5:block 6:vlc\n\n";
  text += std::string("Example:       ") + prog + " -b bitstream.mpg -f -r -o0 rec%d\n\n";
  say(text);
}

// Shows the options as parsing left them, not as typed: after -o5 the output type reads 4 and
// hiQdither 1, and any display output has the frame store flag at 1. configure calls this before
// its busy check, so it also answers during a run.
void printInfo(const MpegObj& o) {
  const Options& p = o.options;
  std::string text;
  auto line = [&](const char* field, const std::string& value) {
    char head[64];
    // Pads the field name to 37 characters so that the equals signs line up; a 12-letter name gets
    // 25 spaces.
    std::snprintf(head, sizeof head, "%-37s= ", field);
    text += head + value + "\n";
  };
  auto number = [&](const char* field, int v) { line(field, std::to_string(v)); };
  number("Verbose_Flag", p.verbose);
  number("Output_Type", p.outputType);
  line("Output_Picture_Filename", p.outputName);
  number("hiQdither", p.hiQdither);
  number("Output_Type", p.outputType);
  number("Frame_Store_Flag", p.frameStore);
  number("Spatial_Flag", p.spatial);
  line("Lower_Layer_Picture_Filename", p.lowerName);
  number("Reference_IDCT_Flag", p.referenceIdct);
  number("Trace_Flag", p.trace);
  number("Quiet_Flag", p.quiet);
  number("Ersatz_Flag", p.ersatz);
  line("Substitute_Picture_Filename", p.substituteName);
  number("Two_Streams", p.twoStreams);
  line("Enhancement_Layer_Bitstream_Filename", p.enhancementName);
  number("Big_Picture_Flag", p.bigPicture);
  number("Main_Bitstream_Flag", p.mainBitstream);
  line("Main_Bitstream_Filename", p.mainName);
  number("Verify_Flag", p.verify);
  number("Stats_Flag", p.stats);
  number("User_Data_Flag", p.userData);
  say(text);
}

namespace {

// One option word at argv[i]; a file name after it moves i on. Answers whether it names a stream.
bool applyOption(Options& p, int argc, const char* const* argv, int& i) {
  const char* word = argv[i];
  // Letters match in either case, so -B works as -b. The cast to unsigned char is needed because
  // tolower is undefined for negative values other than EOF.
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  const char* name = nullptr;
  switch (letter) {
    case 'b':
      p.mainBitstream = 1;
      // Unlike -e, -l and -x, a missing name here is only reported: parsing goes on and mainName
      // keeps its earlier value.
      if ((name = nameAfter(argc, argv, i)) == nullptr) {
        say("ERROR: -b must be followed the main bitstream filename\n");
      } else {
        p.mainName = name;
      }
      break;
    case 'c':
      say("This program not compiled for Verify_Flag option\n");
      break;
    case 'e':
      p.twoStreams = 1;
      p.enhancementName = requiredName(argc, argv, i, "ERROR: -e must be followed by filename\n");
      break;
    case 'f':
      p.frameStore = p.frameStoreAsked = 1;
      break;
    case 'g':
      p.bigPicture = 1;
      break;
    case 'i':
      say("WARNING: This program not compiled for -i option\n");
      break;
    case 'l':
      p.spatial = 1;
      p.lowerName = requiredName(argc, argv, i, "ERROR: -l must be followed by filename\n");
      break;
    case 'o': {
      // The type is the number joined to the letter, so -o3 gives 3, and a bare -o gives 0, which
      // is YUV.
      p.outputType = std::atoi(word + 2);
      name = nameAfter(argc, argv, i);
      // Only the two display types can do without a name; the empty name left for them is replaced
      // by the default one in openDisplayImage.
      if (name == nullptr && p.outputType != 4 && p.outputType != 5) {
        raise("ERROR: -o must be followed by filename\n");
      }
      p.outputName = name == nullptr ? "" : name;
      // Type 5 is not kept as a type of its own: it becomes the display with the finer dithering
      // switched on, so later code tests for kDisplay alone.
      if (p.outputType == 5) {
        p.outputType = kDisplay;
        p.hiQdither = 1;
      }
      break;
    }
    case 'q':
      p.quiet = 1;
      break;
    case 'r':
      p.referenceIdct = 1;
      break;
    case 't':
      say("WARNING: This program not compiled for -t option\n");
      break;
    case 'u':
      p.userData = 1;
      break;
    case 'v':
      say("This program not compiled for -v option\n");
      break;
    case 'x':
      p.ersatz = 1;
      p.substituteName = requiredName(argc, argv, i, "ERROR: -x must be followed by filename\n");
      break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "undefined option -%c ignored. Exiting program\n", word[1]);
      sayError(text);
      // The message has already been printed, so the error carries no text. Its positive status
      // makes configure release the decoder and return 1, where the -1 raised after the usage
      // makes it return 0.
      raise("", 1);
    }
  }
  return letter == 'b' || letter == 'e';
}

}  // namespace

// Changes the options in place, so an option not repeated keeps its value from an earlier
// configuration. It only prepares the decoder: configure then rewinds, which opens the streams and
// the display image. Words that do not begin with a dash and are not taken as a name are passed
// over.
void parseOptions(MpegObj& o, int argc, const char* const* argv) {
  Options& p = o.options;
  if (argc <= 1) {
    printUsage(kVersion, kCredit, argc > 0 ? argv[0] : "mpeg2run");
    raise("", -1);
  }
  bool newStream = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && applyOption(p, argc, argv, i)) newStream = true;
  }
  if (!p.mainBitstream) say("There must be a main bitstream specified (-b filename)\n");
  // The user's -f, not the flag the display forces: a later configuration keeps the display.
  p.displayFrames = p.outputType == kDisplay ? p.frameStoreAsked : 0;
  // Reached with -o-1, which still has to be followed by a name in applyOption; that name is then
  // dropped, and dispatch writes nothing for kNone.
  if (p.outputType == -1) {
    p.outputType = kNone;
    p.outputName.clear();
  }
  if (p.outputType == kDisplay) {
    // With this flag writeFrame passes each frame on once and whole. Otherwise an interlaced frame
    // would be dispatched once per field, and ditherFrame, which makes the field pictures itself,
    // would queue them twice.
    p.frameStore = 1;
    if (newStream && o.boundImage != nullptr && o.displayImage) releaseDisplayImage(o);
  }
  // A new main or enhancement stream may have another size, so the stores, queued pictures and
  // display image of the old one go first. With other options alone they stay, and a bound display
  // image is used again by the rewind.
  if (newStream) {
    releaseSequence(o);
    o.core.base.close();
    o.core.enhancement.close();
  }
}

}  // namespace vorn::mpeg
