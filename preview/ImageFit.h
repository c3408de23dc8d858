// Where the image view draws a picture, best fit or at its actual size.
#pragma once

#include <cstdint>

struct tagImagePlacement {
    int m_X = 0;
    int m_Y = 0;
    int m_Width = 0;
    int m_Height = 0;
};

/// Best fit inside a client rectangle (left, top, width, height): a picture larger than it either way
/// shrinks with its aspect kept (the ratios in single precision, as the view has always drawn them);
/// a smaller one keeps its size. Either way it is centred.
tagImagePlacement FitImage(int imageWidth, int imageHeight, int left, int top, int width, int height);

/// Actual size in a client of cx x cy: a picture wider but lower than the client is centred
/// vertically, one narrower but taller horizontally; any other starts at the origin.
tagImagePlacement PlaceActualSize(int imageWidth, int imageHeight, int cx, int cy);

/// Whether the view paints best fit: always in that mode, and in actual size when the picture fits.
bool PaintsFitted(int mode, int imageWidth, int imageHeight, int cx, int cy);
