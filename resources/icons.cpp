/*
 * Exposes the two included XPM images through constant pointers.
 */
#include "resources/icons.h"

#include "resources/icon1.xpm"
#include "resources/icon2.xpm"

const char* const* const icon1 = icon1_xpm;
const char* const* const icon2 = icon2_xpm;
