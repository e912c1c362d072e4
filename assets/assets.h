// Pictures the finder carries inside the program.
#pragma once

#include <cstddef>

#include "graphics.h"

// The start-up photograph as a progressive JPEG, 461 x 375 pixels.
extern const unsigned char StartFotoJpeg[];
extern const std::size_t StartFotoJpegSize;

// The program icon, 32 x 32 pixels in the 16 standard colours.
TBitmap ProgramIconBitmap();
