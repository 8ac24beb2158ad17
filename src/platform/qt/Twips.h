// Twips and pixels on the primary screen: the logic places everything in twips, Qt in
// device-independent pixels (15 twips to a pixel at 96 dpi).
#pragma once

namespace varnok::platform::twips {

// Logical dots per inch of the primary screen; 96 when there is none.
double DpiX();
double DpiY();

// 1440 / dpi, rounded, as the twips-per-pixel of the screen are reported.
int PerPixelX();
int PerPixelY();

int ToPixelsX(int twips);
int ToPixelsY(int twips);

}  // namespace varnok::platform::twips
