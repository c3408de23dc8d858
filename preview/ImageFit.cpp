// The image view's arithmetic.
#include "preview/ImageFit.h"

// The ratios are stored in single precision and the sizes worked out from them in double, so an
// 800 x 600 picture fitted into 400 x 300 is drawn 299 high, as it always was.
tagImagePlacement FitImage(int w, int h, int left, int top, int W, int H) {
    tagImagePlacement p;
    if (w > W || h > H) {
        const float rRect = H != 0 ? static_cast<float>(static_cast<double>(W) / H) : 0.0f;
        const float rImage = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.0f;
        if (rImage < rRect && rRect > 0) {
            p.m_Height = H;
            p.m_Width = static_cast<int>(H * static_cast<double>(rImage));
            p.m_X = (W - p.m_Width) / 2 + left;
            p.m_Y = top;
        } else {
            p.m_Width = W;
            p.m_Height = rImage > 0 ? static_cast<int>(W / static_cast<double>(rImage)) : 0;
            p.m_X = left;
            p.m_Y = (H - p.m_Height) / 2 + top;
        }
    } else {
        p.m_Width = w;
        p.m_Height = h;
        p.m_X = (W - w) / 2 + left;
        p.m_Y = (H - h) / 2 + top;
    }
    return p;
}

tagImagePlacement PlaceActualSize(int w, int h, int cx, int cy) {
    tagImagePlacement p;
    p.m_Width = w;
    p.m_Height = h;
    if (w > cx && h < cy)
        p.m_Y = static_cast<int>(static_cast<unsigned>(cy - h) / 2);
    else if (w < cx && h > cy)
        p.m_X = static_cast<int>(static_cast<unsigned>(cx - w) / 2);
    return p;
}

bool PaintsFitted(int mode, int w, int h, int cx, int cy) {
    return mode != 1 || (w <= cx && h <= cy);
}
