/* Raster display-driver and screen-form functions for display modules loaded into the package:
   R_ functions draw into band 0 of the image of the virtual display named by the Tcl global
   virtural_display, V_ functions ask for values in a form of the package's script library. */
#ifndef VORN_GRASS_H
#define VORN_GRASS_H

#include <tcl.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opening, closing and the colour table. Functions that need an open driver answer 0 while
   none is open. */
VORN_EXPORT int R_open_driver(void);
VORN_EXPORT int R_close_driver(void);
VORN_EXPORT int R_color_table_fixed(void);
VORN_EXPORT int R_color_table_float(void);
VORN_EXPORT int R_reset_color(int red, int green, int blue, int n);
VORN_EXPORT int R_reset_colors(int min, int max, const unsigned char* red, const unsigned char* green,
                               const unsigned char* blue);
VORN_EXPORT int R_color(int n);
VORN_EXPORT int R_standard_color(int n);
VORN_EXPORT int R_RGB_color(int red, int green, int blue);
VORN_EXPORT int R_get_num_colors(void);
VORN_EXPORT int R_color_offset(int n);
VORN_EXPORT int R_set_RGB_color(const unsigned char* red, const unsigned char* green,
                                const unsigned char* blue);

/* The screen: image columns and rows. */
VORN_EXPORT int R_screen_top(void);
VORN_EXPORT int R_screen_bot(void);
VORN_EXPORT int R_screen_left(void);
VORN_EXPORT int R_screen_rite(void);
VORN_EXPORT int R_set_window(int top, int bottom, int left, int right);
VORN_EXPORT int R_erase(void);
VORN_EXPORT int R_flush(void);
VORN_EXPORT int R_stabilize(void);

/* Drawing in the current colour; the pen is in image columns and rows. */
VORN_EXPORT int R_move_abs(int x, int y);
VORN_EXPORT int R_move_rel(int dx, int dy);
VORN_EXPORT int R_cont_abs(int x, int y);
VORN_EXPORT int R_cont_rel(int dx, int dy);
VORN_EXPORT int R_box_abs(int x1, int y1, int x2, int y2);
VORN_EXPORT int R_box_rel(int dx, int dy);
VORN_EXPORT int R_curx(void);
VORN_EXPORT int R_cury(void);
VORN_EXPORT int R_polydots_abs(const int* x, const int* y, int n);
VORN_EXPORT int R_polydots_rel(const int* x, const int* y, int n);
VORN_EXPORT int R_polygon_abs(const int* x, const int* y, int n);
VORN_EXPORT int R_polygon_rel(const int* x, const int* y, int n);
VORN_EXPORT int R_polyline_abs(const int* x, const int* y, int n);
VORN_EXPORT int R_polyline_rel(const int* x, const int* y, int n);
VORN_EXPORT int R_raster(int n, int rows, int withZeros, const int* data);
VORN_EXPORT int R_RGB_raster(int n, int rows, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int withZeros);

/* Stroked text. */
VORN_EXPORT int R_font(const char* name);
VORN_EXPORT int R_text_size(int width, int height);
VORN_EXPORT int R_text_rotation(double radians);
VORN_EXPORT int R_text(const char* text);
VORN_EXPORT int R_get_text_box(const char* text, int* top, int* bottom, int* left, int* right);

/* Pointer input through the virtual display; the Tcl code when the script fails, else the
   count of numbers read (3, or 5 for a line or box). */
VORN_EXPORT int R_get_location_with_pointer(int* x, int* y, int* button);
VORN_EXPORT int R_get_location_with_line(int x0, int y0, int* x, int* y, int* button);
VORN_EXPORT int R_get_location_with_box(int x0, int y0, int* x, int* y, int* button);

/* Panels and pads are not kept; each prints its name on the console's standard error. */
VORN_EXPORT int R_panel_save(const char* name, int top, int bottom, int left, int right);
VORN_EXPORT int R_panel_delete(const char* name);
VORN_EXPORT int R_panel_restore(const char* name);
VORN_EXPORT int R_pad_append_item(void);
VORN_EXPORT int R_pad_create(void);
VORN_EXPORT int R_pad_current(void);
VORN_EXPORT int R_pad_delete(void);
VORN_EXPORT int R_pad_delete_item(void);
VORN_EXPORT int R_pad_freelist(void);
VORN_EXPORT int R_pad_get_item(void);
VORN_EXPORT int R_pad_invent(void);
VORN_EXPORT int R_pad_list(void);
VORN_EXPORT int R_pad_select(void);
VORN_EXPORT int R_pad_set_item(void);
VORN_EXPORT int R_pad_perror(const char* text, int code);

/* Screen forms. Field types: 'd' double, 'f' float, 'i' int, 'l' long, 's' a string of length
   characters (the variable holds length + 1 bytes). Variables stay valid until the next
   V_clear. */
VORN_EXPORT int V_clear(void);
VORN_EXPORT int V_line(int row, const char* text);
VORN_EXPORT int V_const(void* variable, int type, int row, int column, int length);
VORN_EXPORT int V_ques(void* variable, int type, int row, int column, int length);
VORN_EXPORT int V_float_accuracy(int n);
VORN_EXPORT int V_call(void);
VORN_EXPORT int V_intrpt_ok(void);
VORN_EXPORT int V_intrpt_msg(const char* message);

/* The module: its init and the exit step. */
/* Closes the driver, frees the fonts and forgets the GRASS interpreter; harmless twice. */
VORN_EXPORT void GrassExitProc(ClientData data);
VORN_EXPORT int Grass_Init(Tcl_Interp* interp);

#ifdef __cplusplus
}
#endif

#endif
