// CHeadlessHostUI: the host of a paint manager that has no window (tests, and the builder's checks).
#pragma once

#include "dui/core/PaintHostUI.h"

#include <map>
#include <vector>

namespace DuiLib {

class CPaintManagerUI;

/// Keeps what a window would do as plain state: timers started, capture, redraw requests. Text is
/// measured by a fixed rule: half the font size per narrow character, the full size per wide one,
/// and the font size plus 4 in height.
class CHeadlessHostUI : public IPaintHostUI {
public:
    explicit CHeadlessHostUI(CPaintManagerUI* manager) : m_Manager(manager) {}

    void Invalidate(const tagUIRect& rect) override;
    void RequestLayout() override { ++m_LayoutRequests; }
    bool StartTimer(uint32_t hostId, uint32_t elapseMs) override;
    void StopTimer(uint32_t hostId) override;
    void CaptureMouse(bool capture) override { m_Captured = capture; }
    void WakeForNotifications() override { ++m_Wakes; }
    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) override;
    tagUISize MeasureImage(const CString& file, int frames) override;
    void BeginEdit(CEditUI* edit) override { m_Editing = edit; }
    void ControlRemoved(CControlUI* control) override;
    bool IsNativeWindow(void* window) override { return window && m_Windows.count(window) != 0; }
    void PlaceNativeWindow(void* window, const tagUIRect& rect, bool visible) override {
        m_Windows[window] = tagPlacement{rect, visible};
    }

    /// A stand-in native window: a handle the host then counts as a window.
    struct tagPlacement {
        tagUIRect rect;
        bool visible = false;
    };
    void AddNativeWindow(void* window) { m_Windows[window]; }
    const std::map<void*, tagPlacement>& NativeWindows() const { return m_Windows; }

    /// The running timers: host id to interval.
    const std::map<uint32_t, uint32_t>& Timers() const { return m_Timers; }
    bool IsCaptured() const { return m_Captured; }
    int Wakes() const { return m_Wakes; }
    int Invalidations() const { return m_Invalidations; }
    /// The rectangles marked for drawing since the last TakeInvalidated.
    std::vector<tagUIRect> TakeInvalidated() {
        std::vector<tagUIRect> out;
        out.swap(m_Invalidated);
        return out;
    }
    int LayoutRequests() const { return m_LayoutRequests; }
    CEditUI* Editing() const { return m_Editing; }

private:
    CPaintManagerUI* m_Manager;
    std::map<uint32_t, uint32_t> m_Timers;
    bool m_Captured = false;
    int m_Wakes = 0;
    static constexpr size_t kKeptInvalidations = 1024;
    int m_Invalidations = 0;
    std::vector<tagUIRect> m_Invalidated;
    int m_LayoutRequests = 0;
    CEditUI* m_Editing = nullptr;
    std::map<void*, tagPlacement> m_Windows;
};

} // namespace DuiLib
