// The GIF block readers and the byte-wise LZW decoder of the programming interface. They read
// from the current position of a descriptor and leave it after what they consumed.
#pragma once

extern "C" {

typedef struct GifImgBlk {
  int fd;
  int codeSize;
  int minCodeSize;
  int clearCode;
  int endCode;
  int codeLimit;
  int nextCode;
  int firstChar;
  int oldCode;
  int bitsAvail;
  int bitPos;
  int prefix[4096];
  int suffix[4096];
  int stack[8192];
  int* stackTop;
  unsigned char blockBytes[512];
} GifImgBlk;

typedef struct GifGraphicControl {
  int transparent;
  int transparentIndex;
  int userInput;
  int delay;  // milliseconds
  int disposal;
} GifGraphicControl;

typedef struct GifComment {
  int length;
  char text[1];  // length bytes and a terminating zero
} GifComment;

typedef struct GifPlainText {
  int top, left, width, height;  // the text grid
  int cellWidth, cellHeight;
  int foreground, background;  // colour indices
  int length;
  char text[1];  // length bytes, not terminated
} GifPlainText;

typedef struct GifAppText {
  int length;
  char identifier[8];
  char authentication[3];
  char data[1];  // length bytes and a terminating zero
} GifAppText;

[[gnu::visibility("default")]] int getGifPlainText(int fd, GifPlainText** record);
[[gnu::visibility("default")]] int getGifAppText(int fd, GifAppText** record);
[[gnu::visibility("default")]] int LWZReadByte(int fd, int init, int minCodeSize);
[[gnu::visibility("default")]] int getGifBlock(int fd, unsigned char* buffer);
[[gnu::visibility("default")]] int getGifSig(int fd);
[[gnu::visibility("default")]] int getGifLSD(int fd, int* width, int* height, int* flags,
                                             unsigned char* table);
[[gnu::visibility("default")]] int getGifImgDes(int fd, int* top, int* left, int* width, int* height,
                                                int* minCodeSize, int* flags, unsigned char* palette,
                                                int* paletteCount);
[[gnu::visibility("default")]] int getImgSeparate(int fd, int* transparentIndex);
[[gnu::visibility("default")]] int getGifGraphicControl(int fd, GifGraphicControl** record);
[[gnu::visibility("default")]] int getGifComment(int fd, GifComment** record);
[[gnu::visibility("default")]] void initGifImgBlk(int fd, int minCodeSize, GifImgBlk* blk);
[[gnu::visibility("default")]] int setGifImgBlk(GifImgBlk* blk);
[[gnu::visibility("default")]] int getNextGifCode(GifImgBlk* blk);
[[gnu::visibility("default")]] int getNextGifByte(GifImgBlk* blk);
[[gnu::visibility("default")]] int scanGif(int fd, int* result);
}
