// A window of the skinned library's controls for the window tests: a picture drawn from pixels in
// memory, a native child window in a host control, a slider, a pop-up menu, and a pair of boxes
// that F2 swaps (one hidden, one shown for the first time) with nothing else drawn again.
// "DuiProbe LOG" shows it and writes to LOG, one line each: "rect NAME left top right bottom" for
// the controls once laid out (client coordinates), "value N" when the slider's value changes by the
// user's hand, "popup open", "popup closed", "chosen NAME" when the window receives a menu choice,
// "swapped" when F2 swapped the boxes, then "rect boxNew ..." and "painted" after the next paint,
// and "end" when the window is gone.
#include "dui/controls/host/WndUI.h"
#include "dui/controls/slider/SliderUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/BuilderTableUI.h"
#include "dui/render/RenderUI.h"
#include "dui/win32/PopupWindowUI.h"
#include "dui/win32/WindowImplBase.h"
#include "platform/FileOps.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace DuiLib;

namespace {

// Stays null until wmain has opened the log; Log drops lines while it is null.
FILE* g_Log = nullptr;

void Log(const std::string& line) {
    if (!g_Log)
        return;
    std::fprintf(g_Log, "%s\n", line.c_str());
    // Flushed after each line, so a test that reads the log while the window is still open sees
    // the line at once.
    std::fflush(g_Log);
}

// The code finds these controls by name, so a name changed here must change in Init, Notify and
// MessageHandler too. The classes MemoryPicture and NativeHost are the ones kProbeControls
// supplies. boxNew starts hidden, which makes F2 its first showing.
const char16_t kWindowLayout[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    u"<Window size=\"480,340\" caption=\"0,0,0,30\">\n"
    u" <Font name=\"\u5FAE\u8F6F\u96C5\u9ED1\" size=\"12\" default=\"true\"/>\n"
    u" <VerticalLayout bkcolor=\"#FFF4F7FB\">\n"
    u"  <HorizontalLayout height=\"30\" bkcolor=\"#FF1E8FD6\">\n"
    u"   <Label text=\"DuiProbe\" textcolor=\"#FFFFFFFF\" textpadding=\"16,0,0,0\"/>\n"
    u"  </HorizontalLayout>\n"
    u"  <HorizontalLayout height=\"144\" inset=\"16,16,16,0\" childpadding=\"24\">\n"
    u"   <MemoryPicture name=\"picture\" width=\"128\" height=\"128\"/>\n"
    u"   <NativeHost name=\"native\" width=\"160\" height=\"48\"/>\n"
    u"  </HorizontalLayout>\n"
    u"  <HorizontalLayout height=\"44\" inset=\"16,12,16,0\" childpadding=\"8\">\n"
    u"   <Slider name=\"sliderVol\" width=\"210\" height=\"20\" min=\"0\" max=\"100\" value=\"60\"\n"
    u"           thumbsize=\"10,20\" bkcolor=\"#FFE6EBF1\"/>\n"
    u"   <Label name=\"volValue\" width=\"60\" text=\"60\" textcolor=\"#FF333333\"/>\n"
    u"  </HorizontalLayout>\n"
    u"  <HorizontalLayout height=\"56\" inset=\"16,12,16,12\" childpadding=\"8\">\n"
    u"   <Button name=\"btnMenu\" width=\"100\" height=\"32\" text=\"\u83DC\u5355\" bkcolor=\"#FF1E8FD6\" "
    u"hotbkcolor=\"#FF3AA0E4\"\n"
    u"           textcolor=\"#FFFFFFFF\"/>\n"
    u"   <Label name=\"chosen\" textcolor=\"#FF333333\"/>\n"
    u"  </HorizontalLayout>\n"
    u"  <HorizontalLayout height=\"40\" inset=\"124,4,16,4\" childpadding=\"8\">\n"
    u"   <Control name=\"boxNew\" width=\"40\" bkcolor=\"#FF2DB84D\" visible=\"false\"/>\n"
    u"   <Control name=\"boxOld\" width=\"100\" bkcolor=\"#FFE5484D\"/>\n"
    u"  </HorizontalLayout>\n"
    u" </VerticalLayout>\n"
    u"</Window>\n";

// The item names start with "menu" because Notify recognises a menu choice by that prefix and logs
// the whole name, as in "chosen menuAlpha".
const char16_t kPopupLayout[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    u"<Window size=\"120,64\">\n"
    u" <Font name=\"\u5FAE\u8F6F\u96C5\u9ED1\" size=\"12\" default=\"true\"/>\n"
    u" <VerticalLayout bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FFDDE3EA\" inset=\"1,1,1,1\">\n"
    u"  <List name=\"menuList\" header=\"hidden\" itemhotbkcolor=\"#FFEAF3FC\" itemalign=\"center\">\n"
    u"   <ListLabelElement name=\"menuAlpha\" text=\"Alpha\" height=\"31\"/>\n"
    u"   <ListLabelElement name=\"menuBeta\" text=\"Beta\" height=\"31\"/>\n"
    u"  </List>\n"
    u" </VerticalLayout>\n"
    u"</Window>\n";

// A 64 x 64 picture in four colours as a packed 24-bit DIB (rows bottom-up): red top left, green top
// right, blue bottom left, yellow bottom right, so that a picture drawn upside down or mirrored shows.
std::vector<uint8_t> MakeQuadrantDib() {
    // A DIB row must fill a multiple of four bytes. 64 pixels of 3 bytes make 192, which already
    // does, so no padding is added; a side such as 65 would need it.
    constexpr int kSide = 64, kStride = kSide * 3;
    std::vector<uint8_t> dib(40 + kStride * kSide, 0);
    // Writes a number low byte first, as the header's fields are stored: 64 becomes the bytes 64,
    // 0, 0, 0.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The 40-byte header: its own size, then width and height. The positive height is what makes
    // the rows bottom-up. The 16-bit plane count and bit depth follow, their high bytes left zero
    // like the remaining fields, which means uncompressed pixels without a palette.
    put32(0, 40);
    put32(4, kSide);
    put32(8, kSide);
    dib[12] = 1;
    dib[14] = 24;
    for (int memoryRow = 0; memoryRow < kSide; ++memoryRow) {
        // Row 0 in memory is the lowest row of the picture, so memory rows 32 to 63 are its top
        // half.
        const bool top = memoryRow >= kSide / 2;
        for (int x = 0; x < kSide; ++x) {
            const bool left = x < kSide / 2;
            uint8_t b = 0, g = 0, r = 0;
            if (top && left)
                r = 255;
            else if (top)
                g = 255;
            else if (left)
                b = 255;
            else
                r = g = 255;
            uint8_t* p = &dib[40 + memoryRow * kStride + x * 3];
            // A 24-bit DIB stores each pixel as blue, green, red.
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return dib;
}

// Builds the picture once and keeps its bytes for the life of the control. Each paint reads the
// header again from those bytes and draws into the control's whole rectangle; if the bytes cannot
// be read as a DIB, nothing is drawn.
class CMemoryPictureUI : public CControlUI {
public:
    CMemoryPictureUI() : m_Dib(MakeQuadrantDib()) {}
    std::u16string_view GetClass() const override { return u"MemoryPicture"; }
    void PaintStatusImage(IRenderUI& render) override {
        tagMemoryBitmapUI bitmap;
        if (ReadPackedDib(m_Dib.data(), m_Dib.size(), &bitmap))
            render.DrawBitmap(m_Pos, bitmap, tagUIRect{});
    }

private:
    std::vector<uint8_t> m_Dib;
};

// Maps the class names used in kWindowLayout to the functions that make the controls.
// CProbeWindow::CreateControl looks names up here.
const tagBuilderEntryUI kProbeControls[] = {
    {u"MemoryPicture", &MakePlainControl<CMemoryPictureUI>},
    {u"NativeHost", &MakePlainControl<CWndUI>},
};

class CProbeMenu : public CPopupWindowUI {
protected:
    CString GetSkinFile() override { return u"dui_popup.xml"; }
    void OnInitPopup() override { Log("popup open"); }
    // Logs first and calls the base class last, so nothing of this object is used once the base
    // has run.
    void OnFinalMessage(HWND hWnd) override {
        Log("popup closed");
        CPopupWindowUI::OnFinalMessage(hWnd);
    }
};

class CProbeWindow : public WindowImplBase {
public:
    explicit CProbeWindow(const CString& folder)
        : m_Folder(folder), m_Controls(kProbeControls, nullptr, nullptr) {}

protected:
    const char16_t* GetWindowClassName() const override { return u"DravolinDuiProbe"; }
    CString GetSkinFolder() override { return m_Folder; }
    CString GetSkinFile() override { return u"dui_probe.xml"; }
    CControlUI* CreateControl(const char16_t* className) override {
        return m_Controls.CreateControl(className);
    }

    void Init() override {
        auto* host = dynamic_cast<CWndUI*>(FindControl(u"native"));
        // Created without a size, as a child of this window. The host it is attached to has its
        // size, 160 by 48, from the layout.
        HWND child = ::CreateWindowExW(0, L"STATIC", L"native child", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0,
                                       0, 0, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (host && child)
            host->Attach(child);
    }

    void Notify(tagNotifyUI& msg) override {
        // A notification may come without a sender. The name is then empty and matches none of the
        // names below, so the click branch uses the sender only when there is one.
        const CString name = msg.sender ? msg.sender->GetName() : CString();
        if (msg.type == notify::kWindowInit) {
            // boxNew is left out because it is still hidden; HandleMessage logs its rectangle
            // after the swap.
            for (const char16_t* control : {u"picture", u"native", u"sliderVol", u"btnMenu", u"boxOld"})
                LogRect(control);
            auto* slider = dynamic_cast<CSliderUI*>(FindControl(u"sliderVol"));
            Log("slider thumb " + std::to_string(slider ? slider->GetThumbSize().cx : 0));
        } else if (msg.type == notify::kValueChanged && name == u"sliderVol") {
            Log("value " + std::to_string(msg.wParam));
            SetDlgItemTextW(u"volValue", CString::FromUtf8(std::to_string(msg.wParam)));
        } else if (msg.type == notify::kClick && name == u"btnMenu") {
            // The menu opens at the button's bottom left corner, turned from client into screen
            // coordinates.
            const tagUIRect r = msg.sender->GetPos();
            POINT corner = {r.left, r.bottom};
            ::ClientToScreen(m_hWnd, &corner);
            (new CProbeMenu)->Open(msg.sender, corner.x, corner.y);
        } else if (msg.type == notify::kItemClick && name.StartsWith(u"menu")) {
            Log("chosen " + name.ToUtf8());
            SetDlgItemTextW(u"chosen", name);
        }
    }

    // Ends the message loop in wmain, which still owns the window object and deletes it
    // afterwards.
    void OnFinalMessage(HWND hWnd) override {
        WindowImplBase::OnFinalMessage(hWnd);
        ::PostQuitMessage(0);
    }

    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (message != WM_KEYDOWN || wParam != VK_F2)
            return WindowImplBase::MessageHandler(message, wParam, lParam, handled);
        // Only the two boxes change: no other control asks for anything to be drawn.
        ShowWindow(u"boxOld", false);
        ShowWindow(u"boxNew", true);
        // Arms HandleMessage to report the next paint, and that one only.
        m_Swapped = true;
        Log("swapped");
        handled = true;
        return 0;
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The base class handles the message first, so by the time the rectangle is read and
        // "painted" is logged, the paint is over. Clearing the flag keeps later paints out of the
        // log.
        const LRESULT result = WindowImplBase::HandleMessage(message, wParam, lParam);
        if (message == WM_PAINT && m_Swapped) {
            m_Swapped = false;
            LogRect(u"boxNew");
            Log("painted");
        }
        return result;
    }

    void LogRect(const char16_t* control) {
        const tagUIRect r = GetControlRect(control);
        Log("rect " + CString(control).ToUtf8() + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
            " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    }

private:
    CString m_Folder;
    CBuilderCallbackTableUI m_Controls;
    bool m_Swapped = false;
};

bool WriteLayout(const CString& path, const char16_t* text) {
    const std::string utf8 = CString(text).ToUtf8();
    FILE* f = _wfopen(path.W(), L"wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(utf8.data(), 1, utf8.size(), f) == utf8.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // can also fail itself, when the buffered bytes do not reach the disk.
    return std::fclose(f) == 0 && ok;
}

} // namespace

// Exit codes: 2 for a missing argument or a log that cannot be opened, 3 when a layout cannot be
// written, 4 when the window cannot be created, 0 once it has closed.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    g_Log = _wfopen(argv[1], L"w");
    if (!g_Log)
        return 2;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the folder name follows directly. The result
    // of creating the folder is ignored because it may exist from an earlier run; if it is really
    // absent, WriteLayout fails.
    const CString folder = CString::FromW(temp) + u"DravolinDuiProbe\\";
    ::CreateDirectoryW(folder.W(), nullptr);
    if (!WriteLayout(folder + u"dui_probe.xml", kWindowLayout) ||
        !WriteLayout(folder + u"dui_popup.xml", kPopupLayout))
        return 3;
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourceZip(u"");
    auto* window = new CProbeWindow(folder);
    if (!window->Create(nullptr, u"DuiProbe", 0x96C80000, 0, 0, 0, 0, 0))
        return 4;
    window->CenterWindow();
    window->ShowWindow(true);
    // Returns after the quit message that OnFinalMessage posts, so the native window is gone
    // before its object is deleted.
    CPaintManagerUI::MessageLoop();
    delete window;
    Log("end");
    std::fclose(g_Log);
    return 0;
}
