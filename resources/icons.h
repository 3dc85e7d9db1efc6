#pragma once
// The icons "Icon1" (32x32, the window's large icon and the version dialog's picture) and
// "Icon2" (16x16, the small icon), as XPM images.

extern const char* const* const icon1;
extern const char* const* const icon2;
