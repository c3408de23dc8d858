// The library's markup text: parsing "<b>", "<c #RRGGBB>", "<i file frames index>" ... into runs, and
// laying the runs out into lines of pieces. Drawing the pieces is the painter's.
#pragma once

#include "dui/core/UIDefs.h"

#include <string_view>
#include <vector>

namespace DuiLib {

/// How one run of markup text is drawn.
struct tagHtmlStyle {
    int font = -1;      ///< font index of the window, -1 the default font
    uint32_t color = 0; ///< ARGB; 0 takes the control's text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int link = -1; ///< index of the link the run belongs to, -1 none
};

/// One element of parsed markup text.
struct tagHtmlRun {
    enum Kind { kText, kImage, kNewLine, kSkip };
    Kind kind = kText;
    CString text; ///< kText: the characters; kImage: the image file
    tagHtmlStyle style;
    int frames = 1; ///< kImage: frames side by side in the picture
    int frame = 0;  ///< kImage: which frame
    int skip = 0;   ///< kSkip: horizontal advance in pixels
};

/// Parses markup text. Tags stand in "<...>" or "{...}": b, i, u (styles, closed by "</b>" ...),
/// c #colour, f font, a [target] (link), n (new line), p (paragraph), x pixels, and
/// i file [frames [frame]] (an image). Anything that is not a known tag is drawn as it stands.
std::vector<tagHtmlRun> ParseHtmlText(const CString& text, std::vector<CString>* linkTargets = nullptr);

/// The sizes the layout needs, given by the painter (or by a test).
class IHtmlMeasure {
public:
    virtual tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) = 0;
    /// Size of one frame of an image; zero when the image is missing.
    virtual tagUISize MeasureImage(const CString& file, int frames) = 0;

protected:
    ~IHtmlMeasure() = default;
};

/// One positioned piece of laid-out markup text.
struct tagHtmlPiece {
    tagHtmlRun::Kind kind = tagHtmlRun::kText; ///< kText or kImage
    tagUIRect rect;
    CString text;
    tagHtmlStyle style;
    int frames = 1;
    int frame = 0;
};

/// Lays runs out inside rect: lines break at new-line runs and, with kTextWordBreak, where a run
/// would pass the right edge (after a blank when there is one, else between characters). Lines are
/// aligned by the kText* flags; pieces wholly below the rectangle are left out.
std::vector<tagHtmlPiece> LayoutHtmlText(const std::vector<tagHtmlRun>& runs, const tagUIRect& rect,
                                         uint32_t flags, IHtmlMeasure& measure);

/// The characters of markup text without its tags (what a reader of the text would see).
CString HtmlPlainText(const CString& text);

} // namespace DuiLib
