// The small records and interfaces every part of the skinned user-interface library shares.
#pragma once

#include "platform/String.h"

#include <cstdint>

namespace DuiLib {

class CControlUI;

/// The library's text type.
using CStdString = CString;

/// A point in client coordinates.
struct tagUIPoint {
    int x = 0;
    int y = 0;
};

/// A point packed into a message argument as Windows packs one (MAKELPARAM): x in the low 16 bits,
/// y in the next 16, each a signed 16-bit value, so points left of or above the window survive.
/// Coordinates outside -32768..32767 keep only their low 16 bits, as they would in a window message.
intptr_t PackPointParam(tagUIPoint pt);
/// The point of a packed argument, each half read back as a signed 16-bit value (GET_X_LPARAM).
tagUIPoint UnpackPointParam(intptr_t param);

/// A width and a height.
struct tagUISize {
    int cx = 0;
    int cy = 0;
};

/// A rectangle as Windows has it: right and bottom lie just outside.
struct tagUIRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(tagUIPoint pt) const {
        return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
    }
    /// Whether the two rectangles share at least one pixel.
    bool Intersects(const tagUIRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    /// The common part, empty (all zero) when there is none.
    tagUIRect Intersect(const tagUIRect& other) const;
    /// Moves the edges inwards by the four values of inset.
    tagUIRect Deflate(const tagUIRect& inset) const {
        return {left + inset.left, top + inset.top, right - inset.right, bottom - inset.bottom};
    }
    tagUIRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const tagUIRect& a, const tagUIRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const tagUIRect& a, const tagUIRect& b) { return !(a == b); }
};

/// State bits of a control, as painting and events see them.
enum : uint32_t {
    kStateFocused = 0x01,
    kStateSelected = 0x02,
    kStateDisabled = 0x04,
    kStateHot = 0x08,
    kStatePushed = 0x10,
    kStateCaptured = 0x40,
    kStateKeyPushed = 0x80, ///< pressed by the space key, clicks when it is released
};

/// Text placement flags of labels, buttons and list cells.
enum : uint32_t {
    kTextLeft = 0x0000,
    kTextCenter = 0x0001,
    kTextRight = 0x0002,
    kTextTop = 0x0000,
    kTextVCenter = 0x0004,
    kTextBottom = 0x0008,
    kTextWordBreak = 0x0010,
    kTextSingleLine = 0x0020,
    kTextEndEllipsis = 0x8000,
};

/// What happened to a control: the platform turns window messages into these.
enum class EUIEvent {
    kMouseMove,
    kMouseLeave,
    kMouseEnter,
    kMouseHover,
    kButtonDown,
    kButtonUp,
    kDoubleClick,
    kRightButtonDown,
    kContextMenu,
    kScrollWheel,
    kKeyDown,
    kKeyRelease,
    kChar,
    kSetFocus,
    kKillFocus,
    kTimer,
    kSetCursor,
};

/// Key codes the controls react to, numbered as the Windows virtual keys.
enum : uint32_t {
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPrior = 0x21,
    kKeyNext = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
};

/// Modifier bits of tagEventUI::keyState, as the Windows mouse messages carry them.
enum : uint32_t {
    kModShift = 0x0004,
    kModControl = 0x0008,
};

/// One event delivered to a control.
struct tagEventUI {
    EUIEvent type = EUIEvent::kMouseMove;
    CControlUI* sender = nullptr;
    uint32_t timestamp = 0;
    tagUIPoint point;
    uint32_t key = 0;        ///< the virtual key, or the character of kChar
    uint32_t keyState = 0;   ///< modifier and button state as the platform gave it
    intptr_t wheelDelta = 0; ///< kScrollWheel: positive away from the user
    uintptr_t wParam = 0;    ///< kTimer: the control's own timer id
    intptr_t lParam = 0;
};

/// One notification sent from a control to the window's notifiers.
struct tagNotifyUI {
    CString type; ///< "click", "windowinit", "itemselect" ...
    CControlUI* sender = nullptr;
    uint32_t timestamp = 0;
    tagUIPoint point;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

/// Receives the notifications of a window's controls.
class INotifyUI {
public:
    /// Called on the window's thread for every notification.
    virtual void Notify(tagNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

/// Creates the controls of tags the builder does not know.
class IDialogBuilderCallback {
public:
    /// A new control for the tag, or null when the tag is not one of the callback's.
    virtual CControlUI* CreateControl(const char16_t* className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

/// The notification types the library sends.
namespace notify {
constexpr const char16_t* kWindowInit = u"windowinit";
constexpr const char16_t* kClick = u"click";
constexpr const char16_t* kItemSelect = u"itemselect";
constexpr const char16_t* kItemClick = u"itemclick";
constexpr const char16_t* kItemActivate = u"itemactivate";
constexpr const char16_t* kScroll = u"scroll";
constexpr const char16_t* kTextChanged = u"textchanged";
constexpr const char16_t* kMenu = u"menu"; ///< lParam: the client point, PackPointParam
constexpr const char16_t* kHeaderClick = u"headerclick";
constexpr const char16_t* kTabSelect = u"tabselect";
constexpr const char16_t* kValueChanged = u"valuechanged";
constexpr const char16_t* kSelectChanged = u"selectchanged";
constexpr const char16_t* kSetFocus = u"setfocus";
constexpr const char16_t* kKillFocus = u"killfocus";
constexpr const char16_t* kLink = u"link";
constexpr const char16_t* kReturn = u"return";
} // namespace notify

} // namespace DuiLib
