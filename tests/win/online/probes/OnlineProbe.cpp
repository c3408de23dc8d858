// Opens one of the online services' dialogs for the window tests, started as the program starts,
// with the four services pointed at the stand-in: "OnlineProbe DIALOG BASE [PUBLISHER-SHA256]",
// DIALOG one of feedback, about, update (after a manual check fills the release notes), decoder,
// helpers (the chooser of the two phone products, their setups on the stand-in);
// "OnlineProbe datadir -" prints the data folder, "OnlineProbe decoderfile -" the decoder's file; "OnlineProbe clip TEXT" puts TEXT on the clipboard.
#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/LangTextCache.h"
#include "app/OemConfig.h"
#include "app/win32/SkinResource.h"
#include "dui/core/PaintManagerUI.h"
#include "online/win32/OnlineDialogs.h"
#include "online/win32/PinnedSignature.h"
#include "online/win32/Update.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class CSilentNotifier : public IUpdateNotifier {
public:
    void NewVersionFound() override { std::printf("new version\n"); }
    void ShowMessage(const char16_t* key) override { std::printf("message %s\n", CString(key).ToUtf8().c_str()); }
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    const std::wstring dialog = argv[1];
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitAppGlobals();
    g_ConfigSetting.Load();
    LoadLangTextCache(CString());
    const CString base = CString::FromW(argv[2]);
    g_OemConfig.StatisticsService = g_OemConfig.UpdateService = g_OemConfig.DownloadService =
        g_OemConfig.FeedbackService = base;
    if (argc > 3)
        (void)PinPublisher(CString::FromW(argv[3]));
    if (dialog == L"clip") {
        // Puts the text on the clipboard, for a paste where typing cannot give the characters.
        const std::wstring text = argv[2];
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (!memory || !::OpenClipboard(nullptr))
            return 1;
        ::memcpy(::GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        ::EmptyClipboard();
        const bool put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        ::CloseClipboard();
        return put ? 0 : 1;
    }
    if (dialog == L"decoderfile") {
        // Where the media player looks for the decoder.
        wchar_t folder[MAX_PATH + 1] = {};
        if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folder)))
            return 1;
        std::printf("%s\\LAV Filters\\x86\\LAVVideo.ax\n", CString::FromW(folder).ToUtf8().c_str());
        return 0;
    }
    if (dialog == L"datadir") {
        std::printf("%s\n", g_DataDir.ToUtf8().c_str());
        return 0;
    }
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    DuiLib::CPaintManagerUI::SetResourceZip(u"SKIN.ZIP");
    if (!ExtractSkinZip()) {
        std::printf("no skin\n");
        return 3;
    }
    if (dialog == L"feedback") {
        ShowFeedbackDialog(nullptr);
    } else if (dialog == L"about") {
        ShowAboutDialog(nullptr);
    } else if (dialog == L"update") {
        CSilentNotifier notifier;
        RunUpdateCheck(false, CUpdate::MakeContext(), g_Update.Findings(), notifier);
        std::fflush(stdout);
        ShowUpdateDialog(nullptr);
    } else if (dialog == L"decoder") {
        ShowInstallAppDialog(nullptr, 3);
    } else if (dialog == L"helpers") {
        g_OemConfig.PelmorandaMasterUrl = base + u"/helper/PelmorandaMasterSetup.exe";
        g_OemConfig.OstrevineMasterUrl = base + u"/helper/OstrevineMasterSetup.exe";
        ShowInstallAppDialog(nullptr, 0);
    } else {
        return 2;
    }
    std::fflush(stdout);
    ::CoUninitialize();
    return 0;
}
