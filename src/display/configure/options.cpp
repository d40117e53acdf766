// The option table of a gimg image: each option, its default and the master field it fills.
#include "display/configure/options.h"
#include "vorn/export.h"

#include <cstddef>

#include "display/master.h"
#include "options/option_types.h"

// Tk writes each parsed value at the master's address plus this offset and cannot check the
// member's type, so the type code of an entry must fit it: int for TK_CONFIG_INT and
// TK_CONFIG_BOOLEAN, double for TK_CONFIG_DOUBLE, char* for TK_CONFIG_STRING, Tk_Uid for
// TK_CONFIG_UID. A double option aimed at an int member would overwrite its neighbour. The cast is
// there because Tk_ConfigSpec keeps the offset as an int. Nested members and array elements work
// too: head.rows and low[1] give their distance from the start of GimgMaster.
#define GIMG_OFFSET(field) static_cast<int>(offsetof(GimgMaster, field))

extern "C" {

// The TK_CONFIG_END entry stops Tk's scan and must stay last. Tk accepts unique abbreviations, so
// a new name can break short forms: -row finds -rows, while -ro fits both -rows and -rotate and is
// refused. The four string options without a default leave their pointer untouched when not given,
// so it must be null beforehand; TK_CONFIG_NULL_OK turns an empty value into null. Numbers are
// parsed but not range-checked, which falls to the code using the fields: openRaw, for example,
// raises head.bands to 1 and gives up on rows below 1.
VORN_EXPORT Tk_ConfigSpec gimgConfigSpecs[] = {
    {TK_CONFIG_UID, "-background", nullptr, nullptr, "#000000", GIMG_OFFSET(backgroundUid), 0, nullptr},
    {TK_CONFIG_UID, "-foreground", nullptr, nullptr, "#ffffff", GIMG_OFFSET(foregroundUid), 0, nullptr},
    {TK_CONFIG_STRING, "-file", nullptr, nullptr, nullptr, GIMG_OFFSET(file), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_STRING, "-maskfile", nullptr, nullptr, nullptr, GIMG_OFFSET(maskFile), TK_CONFIG_NULL_OK,
     nullptr},
    {TK_CONFIG_STRING, "-maskclass", nullptr, nullptr, nullptr, GIMG_OFFSET(maskClass), TK_CONFIG_NULL_OK,
     nullptr},
    {TK_CONFIG_STRING, "-data", nullptr, nullptr, nullptr, GIMG_OFFSET(data), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-mapid", nullptr, nullptr, "GRID", GIMG_OFFSET(head.mapType), 0, &MAPID},
    {TK_CONFIG_CUSTOM, "-imgid", nullptr, nullptr, "BSQ", GIMG_OFFSET(head.imageType), 0, &IMGID},
    {TK_CONFIG_INT, "-offset", nullptr, nullptr, "0", GIMG_OFFSET(head.dataOffset), 0, nullptr},
    {TK_CONFIG_CUSTOM, "-pixel", nullptr, nullptr, "BYTE", GIMG_OFFSET(head.pixelType), 0, &PIXELID},
    {TK_CONFIG_INT, "-nbands", nullptr, nullptr, "1", GIMG_OFFSET(head.bands), 0, nullptr},
    {TK_CONFIG_INT, "-msbf", nullptr, nullptr, "-1", GIMG_OFFSET(head.swap), 0, nullptr},
    {TK_CONFIG_INT, "-rows", nullptr, nullptr, "512", GIMG_OFFSET(head.rows), 0, nullptr},
    {TK_CONFIG_INT, "-columns", nullptr, nullptr, "512", GIMG_OFFSET(head.columns), 0, nullptr},
    {TK_CONFIG_INT, "-left", nullptr, nullptr, "0", GIMG_OFFSET(head.left), 0, nullptr},
    {TK_CONFIG_INT, "-top", nullptr, nullptr, "0", GIMG_OFFSET(head.top), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-x0", nullptr, nullptr, "0.0", GIMG_OFFSET(head.x0), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-y0", nullptr, nullptr, "0.0", GIMG_OFFSET(head.y0), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-dx", nullptr, nullptr, "1.0", GIMG_OFFSET(head.dx), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-dy", nullptr, nullptr, "1.0", GIMG_OFFSET(head.dy), 0, nullptr},
    {TK_CONFIG_CUSTOM, "-func", nullptr, nullptr, "NONE", GIMG_OFFSET(func), 0, &FUNCID},
    {TK_CONFIG_CUSTOM, "-range", nullptr, nullptr, "DETAIL", GIMG_OFFSET(range), 0, &RANGEID},
    {TK_CONFIG_DOUBLE, "-std", nullptr, nullptr, "2.5", GIMG_OFFSET(stdFactor), 0, nullptr},
    {TK_CONFIG_BOOLEAN, "-test", nullptr, nullptr, "false", GIMG_OFFSET(test), 0, nullptr},
    {TK_CONFIG_BOOLEAN, "-autod", nullptr, nullptr, "true", GIMG_OFFSET(autod), 0, nullptr},
    {TK_CONFIG_BOOLEAN, "-update", nullptr, nullptr, "false", GIMG_OFFSET(update), 0, nullptr},
    {TK_CONFIG_INT, "-width", nullptr, nullptr, "128", GIMG_OFFSET(width), 0, nullptr},
    {TK_CONFIG_INT, "-height", nullptr, nullptr, "128", GIMG_OFFSET(height), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-mx", nullptr, nullptr, "1.0", GIMG_OFFSET(mx), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-my", nullptr, nullptr, "1.0", GIMG_OFFSET(my), 0, nullptr},
    {TK_CONFIG_INT, "-sr", nullptr, nullptr, "0", GIMG_OFFSET(sr), 0, nullptr},
    {TK_CONFIG_INT, "-sc", nullptr, nullptr, "0", GIMG_OFFSET(sc), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-low0", nullptr, nullptr, "0", GIMG_OFFSET(low[0]), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-low1", nullptr, nullptr, "0", GIMG_OFFSET(low[1]), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-low2", nullptr, nullptr, "0", GIMG_OFFSET(low[2]), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-high0", nullptr, nullptr, "255", GIMG_OFFSET(high[0]), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-high1", nullptr, nullptr, "255", GIMG_OFFSET(high[1]), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-high2", nullptr, nullptr, "255", GIMG_OFFSET(high[2]), 0, nullptr},
    {TK_CONFIG_CUSTOM, "-palette", nullptr, nullptr, "Default", GIMG_OFFSET(palette), 0, &PALETTE},
    {TK_CONFIG_INT, "-layer", nullptr, nullptr, "0", GIMG_OFFSET(layer), 0, nullptr},
    {TK_CONFIG_CUSTOM, "-comb", nullptr, nullptr, "1", GIMG_OFFSET(comb), 0, &COMB},
    {TK_CONFIG_INT, "-maxw", nullptr, nullptr, "4096", GIMG_OFFSET(maxw), 0, nullptr},
    {TK_CONFIG_INT, "-maxh", nullptr, nullptr, "4096", GIMG_OFFSET(maxh), 0, nullptr},
    {TK_CONFIG_INT, "-dither", nullptr, nullptr, "0", GIMG_OFFSET(dither), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-dg", nullptr, nullptr, "0.9", GIMG_OFFSET(dg), 0, nullptr},
    {TK_CONFIG_INT, "-gmid", nullptr, nullptr, "0", GIMG_OFFSET(gmid), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-gamma", nullptr, nullptr, "1.0", GIMG_OFFSET(gamma), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-contrast", nullptr, nullptr, "1.0", GIMG_OFFSET(contrast), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-bright", nullptr, nullptr, "0.5", GIMG_OFFSET(bright), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-sharpness", nullptr, nullptr, "0.0", GIMG_OFFSET(sharpness), 0, nullptr},
    {TK_CONFIG_DOUBLE, "-emboss", nullptr, nullptr, "0.0", GIMG_OFFSET(emboss), 0, nullptr},
    {TK_CONFIG_INT, "-filterdir", nullptr, nullptr, "0", GIMG_OFFSET(filterDir), 0, nullptr},
    {TK_CONFIG_INT, "-filterbg", nullptr, nullptr, "0", GIMG_OFFSET(filterBg), 0, nullptr},
    {TK_CONFIG_INT, "-yflip", nullptr, nullptr, "0", GIMG_OFFSET(yflip), 0, nullptr},
    {TK_CONFIG_INT, "-xflip", nullptr, nullptr, "0", GIMG_OFFSET(xflip), 0, nullptr},
    {TK_CONFIG_INT, "-rotate", nullptr, nullptr, "0", GIMG_OFFSET(rotate), 0, nullptr},
    {TK_CONFIG_INT, "-tile", nullptr, nullptr, "0", GIMG_OFFSET(tile), 0, nullptr},
    {TK_CONFIG_INT, "-tw", nullptr, nullptr, "2048", GIMG_OFFSET(tw), 0, nullptr},
    {TK_CONFIG_INT, "-th", nullptr, nullptr, "2048", GIMG_OFFSET(th), 0, nullptr},
    {TK_CONFIG_INT, "-turbo", nullptr, nullptr, "0", GIMG_OFFSET(turbo), 0, nullptr},
    {TK_CONFIG_INT, "-maskon", nullptr, nullptr, "1", GIMG_OFFSET(maskOn), 0, nullptr},
    {TK_CONFIG_INT, "-maskopaque", nullptr, nullptr, "0", GIMG_OFFSET(maskOpaque), 0, nullptr},
    {TK_CONFIG_INT, "-maskimgband", nullptr, nullptr, "1", GIMG_OFFSET(maskImgBand), 0, nullptr},
    {TK_CONFIG_UID, "-stipple", nullptr, nullptr, "None", GIMG_OFFSET(stippleUid), 0, nullptr},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

}  // extern "C"

#undef GIMG_OFFSET
