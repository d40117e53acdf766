/* The gimg Tk image type: its argv-style type record, which the package registers with
   Tk_CreateOldImageType, and the option table of every gimg image (Tk_ConfigSpec rows ending with
   TK_CONFIG_END), for extensions that list or document the options. */
#ifndef VORN_DISPLAY_H
#define VORN_DISPLAY_H

#include <tk.h>

#ifdef __cplusplus
extern "C" {
#endif

extern Tk_ImageType tkGimgImageType;
extern Tk_ConfigSpec gimgConfigSpecs[];

#ifdef __cplusplus
}
#endif

#endif
