/* The mark of everything libvorn.so offers other extensions. The library is built with hidden
   visibility, so a function or data table is callable from outside only when its declaration
   in one of these headers carries VORN_EXPORT; a test holds the library's dynamic symbols
   against these headers. */
#ifndef VORN_EXPORT_H
#define VORN_EXPORT_H

#define VORN_EXPORT __attribute__((visibility("default")))

#endif
