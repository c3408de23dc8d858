// CPaintManagerUI: the controls of one window: the tree, names, focus, mouse routing, timers, layout
// and painting. The skin resources (CResourceManagerUI), the notification dispatch
// (CNotifyDispatchUI) and the window attributes of the layout (CWindowAttributesUI) have homes of
// their own; the manager's calls of the same names reach them.
#pragma once

#include "dui/core/ControlUI.h"
#include "dui/core/NotifyDispatchUI.h"
#include "dui/core/PaintHostUI.h"
#include "dui/core/ResourceManagerUI.h"
#include "dui/core/UIDefs.h"
#include "dui/core/WindowAttributesUI.h"

#include <map>
#include <memory>
#include <vector>

namespace DuiLib {

/// One window's controls and their state. Everything runs on the window's thread.
class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Process-wide resources (CResourceManagerUI).
    static void SetInstance(void* instance) { CResourceManagerUI::SetInstance(instance); }
    static void* GetInstance() { return CResourceManagerUI::GetInstance(); }
    static void SetResourcePath(const CString& folder) { CResourceManagerUI::SetResourcePath(folder); }
    static CString GetResourcePath() { return CResourceManagerUI::GetResourcePath(); }
    static void SetResourceZip(const CString& zipName) { CResourceManagerUI::SetResourceZip(zipName); }
    static CString GetResourceZip() { return CResourceManagerUI::GetResourceZip(); }
    [[nodiscard]] static bool LoadResourceFile(const CString& name, std::vector<uint8_t>* out) {
        return CResourceManagerUI::LoadFile(name, out);
    }
    static void ResetResourceCache() { CResourceManagerUI::ResetCache(); }
#ifdef _WIN32
    /// Runs the window messages of the thread until the quit message.
    static void MessageLoop();
#endif

    // The window.
    /// Makes the host of a manager bound to a window; the platform's window code sets it.
    using HostFactory = std::unique_ptr<IPaintHostUI> (*)(CPaintManagerUI* manager, void* window);
    static void SetHostFactory(HostFactory factory);
    /// Binds the manager to a window (an HWND) through the host factory; null, or no factory, binds
    /// it to a headless host.
    void Init(void* window);
    void* GetPaintWindow() const {
        return m_Window;
    }
    /// Replaces the host; the manager owns it.
    void SetHost(std::unique_ptr<IPaintHostUI> host);
    IPaintHostUI* GetHost() const {
        return m_Host.get();
    }

    /// Makes root the window's control tree (the manager owns it from now on).
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const {
        return m_Root;
    }
    /// Attaches a control and the controls below it to this manager.
    void InitControls(CControlUI* control, CControlUI* parent = nullptr);
    /// A control is going away: drop every reference the manager keeps to it.
    void ReapObjects(CControlUI* control);
    /// Deletes a control once the event or notification that is being handled has returned.
    void AddDelayedCleanup(CControlUI* control);
    /// Whether an event or notification is being delivered right now.
    bool IsDispatching() const {
        return m_Dispatch.IsDispatching();
    }

    // Lookups.
    /// The control of that name; of two controls with one name, the later in the layout.
    CControlUI* FindControl(const CString& name);
    /// The control under a client point.
    CControlUI* FindControl(tagUIPoint pt) const;
    /// The control of that name below parent (the later of two), or null.
    CControlUI* FindSubControlByName(CControlUI* parent, const CString& name) const;
    /// A control was named, renamed or attached: names are looked up afresh.
    void NameChanged() {
        m_NamesDirty = true;
    }

    // Notifications (CNotifyDispatchUI).
    bool AddNotifier(INotifyUI* notifier) { return m_Dispatch.AddNotifier(notifier); }
    bool RemoveNotifier(INotifyUI* notifier) { return m_Dispatch.RemoveNotifier(notifier); }
    /// Delivers a notification to every notifier; async queues it for the message loop, which
    /// delivers it after the current handler has returned.
    void SendNotify(tagNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const char16_t* type, uintptr_t wParam = 0, intptr_t lParam = 0,
                    bool async = false);
    /// Queues a notification for the message loop whose sender is a stand-in control of that name,
    /// for a sender that may be gone when it is delivered (an item of a pop-up window that closes).
    void PostNotifyByName(const CString& senderName, const char16_t* type, uintptr_t wParam = 0,
                          intptr_t lParam = 0);
    /// Delivers the queued asynchronous notifications (the host calls it from the message loop).
    void DeliverAsyncNotifications();
    CNotifyDispatchUI& GetDispatcher() { return m_Dispatch; }

    // Window attributes from the layout (CWindowAttributesUI).
    CWindowAttributesUI& GetWindowAttributes() { return m_Attributes; }
    const CWindowAttributesUI& GetWindowAttributes() const { return m_Attributes; }
    tagUISize GetInitSize() const { return m_Attributes.initSize; }
    void SetInitSize(tagUISize size) { m_Attributes.initSize = size; }
    /// The caption band: top rows for dragging; right and bottom 0 mean the full width.
    tagUIRect GetCaptionRect() const { return m_Attributes.captionRect; }
    void SetCaptionRect(const tagUIRect& rect) { m_Attributes.captionRect = rect; }
    tagUIRect GetSizeBox() const { return m_Attributes.sizeBox; }
    void SetSizeBox(const tagUIRect& rect) { m_Attributes.sizeBox = rect; }
    tagUISize GetRoundCorner() const { return m_Attributes.roundCorner; }
    void SetRoundCorner(tagUISize size) { m_Attributes.roundCorner = size; }
    tagUISize GetMinInfo() const { return m_Attributes.minInfo; }
    void SetMinInfo(tagUISize size) { m_Attributes.minInfo = size; }
    tagUISize GetMaxInfo() const { return m_Attributes.maxInfo; }
    void SetMaxInfo(tagUISize size) { m_Attributes.maxInfo = size; }
    uint32_t GetDefaultFontColor() const { return m_Attributes.defaultFontColor; }
    void SetDefaultFontColor(uint32_t argb) { m_Attributes.defaultFontColor = argb; }
    uint32_t GetDefaultDisabledColor() const { return m_Attributes.disabledFontColor; }
    void SetDefaultDisabledColor(uint32_t argb) { m_Attributes.disabledFontColor = argb; }
    uint32_t GetDefaultLinkFontColor() const { return m_Attributes.linkFontColor; }
    void SetDefaultLinkFontColor(uint32_t argb) { m_Attributes.linkFontColor = argb; }
    uint32_t GetDefaultLinkHoverFontColor() const { return m_Attributes.linkHoverFontColor; }
    void SetDefaultLinkHoverFontColor(uint32_t argb) { m_Attributes.linkHoverFontColor = argb; }

    // Fonts.
    /// Adds a font under the given id (ids of a layout are 0, 1, 2 ...); the last default one is the
    /// window's default font.
    void AddFont(int id, const tagFontStyleUI& font, bool isDefault) { m_Attributes.AddFont(id, font, isDefault); }
    /// The font of an id; -1 or an unknown id give the default font.
    const tagFontStyleUI& GetFont(int id) const { return m_Attributes.GetFont(id); }
    bool HasFont(int id) const { return m_Attributes.HasFont(id); }

    /// Attributes every control of a class gets before its own (the layout's <Default> elements).
    void AddDefaultAttributeList(const CString& className, const CString& list) {
        m_Attributes.AddDefaultAttributeList(className, list);
    }
    const CString* GetDefaultAttributeList(const CString& className) const {
        return m_Attributes.GetDefaultAttributeList(className);
    }

    // Option groups.
    void AddOptionGroup(const CString& group, CControlUI* option);
    void RemoveOptionGroup(const CString& group, CControlUI* option);
    const std::vector<CControlUI*>* GetOptionGroup(const CString& group) const;

    // Layout and painting.
    /// Asks for a new layout: the window lays its controls out and draws what moved before its next
    /// paint, and is asked for one when none is pending.
    void NeedUpdate();
    bool IsUpdateNeeded() const {
        return m_UpdateNeeded;
    }
    void Invalidate(const tagUIRect& rect);
    /// Lays the controls out into the client rectangle when something changed. The first layout is
    /// followed by the "windowinit" notification, and by a new layout when its handler changed things.
    void UpdateLayout(const tagUIRect& client);
    /// Draws the part of the window inside paintRect.
    void Paint(IRenderUI& render, const tagUIRect& paintRect);
    const tagUIRect& GetClientRect() const {
        return m_Client;
    }

    // Focus, capture and timers.
    CControlUI* GetFocus() const {
        return m_Focus;
    }
    void SetFocus(CControlUI* control);
    /// Moves the focus to the next (or previous) Tab stop, in the layout's order.
    void SetNextTabControl(bool forward = true);
    /// True once the keyboard moved the focus: focused controls then draw their focus mark.
    bool IsFocusMarkShown() const {
        return m_FocusMarkShown;
    }
    /// The visible, enabled button that Enter presses, or null.
    CControlUI* FindDefaultButton();
    CControlUI* GetHot() const {
        return m_Hot;
    }
    CControlUI* GetPushed() const {
        return m_Pushed;
    }
    bool SetTimer(CControlUI* control, uint32_t timerId, uint32_t elapseMs);
    bool KillTimer(CControlUI* control, uint32_t timerId);
    void KillTimers(CControlUI* control);
    /// Host timers at and above this id are the controls'; window timers use lower ids.
    static constexpr uint32_t kFirstControlTimer = 0x1000;
    /// A host timer fired; false when it is not one of the controls'.
    bool OnHostTimer(uint32_t hostId);

    // Input from the platform, in client coordinates.
    void OnMouseMove(tagUIPoint pt, uint32_t keyState);
    void OnMouseLeave();
    void OnButtonDown(tagUIPoint pt, uint32_t keyState);
    void OnButtonUp(tagUIPoint pt, uint32_t keyState);
    void OnDoubleClick(tagUIPoint pt, uint32_t keyState);
    void OnContextMenu(tagUIPoint pt);
    bool OnMouseWheel(tagUIPoint pt, int delta, uint32_t keyState);
    bool OnKeyDown(uint32_t key, uint32_t keyState);
    bool OnKeyUp(uint32_t key, uint32_t keyState);
    bool OnChar(uint32_t ch);
    /// The window lost the keyboard or the mouse: drop the pushed state.
    void OnCaptureLost();
    tagUIPoint GetMousePos() const {
        return m_MousePos;
    }

    /// Delivers an event to one control (the routing above uses it; tests may too).
    void SendEvent(CControlUI* target, tagEventUI event);

private:
    struct tagTimer {
        CControlUI* control;
        uint32_t id;
        uint32_t hostId;
    };
    void RebuildNames();
    /// Lays the tree out into the client rectangle while a layout is needed (a few passes at most).
    void PlaceControls();

    void* m_Window = nullptr;
    std::unique_ptr<IPaintHostUI> m_Host;
    CControlUI* m_Root = nullptr;
    std::map<CString, CControlUI*> m_Names;
    bool m_NamesDirty = true;
    CNotifyDispatchUI m_Dispatch;
    std::vector<tagTimer> m_Timers;
    uint32_t m_NextHostTimer = kFirstControlTimer;
    std::map<CString, std::vector<CControlUI*>> m_OptionGroups;
    CWindowAttributesUI m_Attributes;

    tagUIRect m_Client;
    bool m_UpdateNeeded = true;
    bool m_FirstLayout = true;
    bool m_InLayout = false;        ///< the controls are being placed now
    bool m_LayoutRequested = false; ///< the host was asked for a layout that has not run yet
    CControlUI* m_Focus = nullptr;
    bool m_FocusMarkShown = false;
    CControlUI* m_Hot = nullptr;
    CControlUI* m_Pushed = nullptr;
    tagUIPoint m_MousePos;
};

} // namespace DuiLib
