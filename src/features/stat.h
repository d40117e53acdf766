// Training statistics: the items and private area of "STATFTUR" features (pixel count, mean
// vector and packed population covariance over the feature's bands), their changes and prints.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "features/feature.h"
#include "numeric/matrix.h"

namespace vorn {

constexpr int statSize(int nb) {
  return 72 + 2 * nb * (nb + 3);
}
constexpr int kStatPrivateBytes = 192;
constexpr size_t kStatNameBytes = 32;
constexpr size_t kStatNoteBytes = 32;
constexpr size_t kStatSourceBytes = 64;
constexpr size_t kStatPrivateNoteBytes = 128;

// Item i of a "STATFTUR" feature, null when it is not an item. Field offsets: name 0, note 32,
// count 64, id 68, mean 72 (nb floats), cov 72 + 4·nb (packed, nb·(nb + 1)/2 floats).
uint8_t* getStat(Feature& f, int i);
// The first item whose name equals name without regard to case; -1 when none does.
int getStatID(const Feature& f, std::string_view name);
float* getStatMean(Feature& f, int i);
float* getStatCov(Feature& f, int i);

// Texts of an item, read no further than their fields.
std::string statName(const uint8_t* item);
std::string statNote(const uint8_t* item);
int32_t statCount(const uint8_t* item);
void setStatCount(uint8_t* item, int32_t count);
int32_t statId(const uint8_t* item);
// Stores a text into a fixed field, cut to leave its terminating zero.
void setStatText(uint8_t* field, size_t fieldBytes, std::string_view text);
// Names an item, notes the current time as ctime text and stores id.
void stampStatItem(uint8_t* item, std::string_view name, int32_t id);

// The private area: the source path and "Created by GSTATS".
std::array<uint8_t, kStatPrivateBytes> makeStatPrivate(std::string_view source);

// The covariance becomes the correlation matrix, means and diagonal 1. A band without variance
// (or with a slightly negative one from rounding) has correlation 0 with the others.
void normStat(Feature& f, int i);

// Inverts the item's covariance in place when the determinant is positive; refuses fewer
// pixels than bands with "Not enough samples.\n".
bool invertStatItem(Feature& f, int i, double& determinant);

// Prints on the console's standard output.
void printMean(std::span<const float> values);
void printStd(std::span<const float> cov, int nb);
void printCov(std::span<const float> cov, int nb, bool correlation);
void printStatItem(Feature& f, int i, int flags);
void printStatPrivate(Feature& f);
void printStatBands(const Feature& f);

}  // namespace vorn
