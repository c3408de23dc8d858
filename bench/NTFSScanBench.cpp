// The deleted-file walk of an NTFS image in MFT records per second, run as the main window runs it.
//   NTFSScanBench IMAGE [LIST]
// LIST receives one line per deleted file found: its MFT record number, a tab and its name.
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "engine/FileItem.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/scan/ScanDiskDlg.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/Clock.h"
#include "platform/RawFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: NTFSScanBench IMAGE [LIST]\n");
        return 2;
    }
    SetDeviceMapping(u"\\\\.\\E:", CString::FromUtf8(argv[1]));
    g_LangTextCache.LostDir = u"LostDir";
    uint64_t records = 0;
    {
        CNTFSVolume volume(u'E');
        if (!volume.IsVersion3()) {
            std::fprintf(stderr, "NTFSScanBench: %s is not an NTFS 3.x volume\n", argv[1]);
            return 1;
        }
        records = volume.GetRecordCount();
    }
    g_RecoverMode.store(kRecoverModeDeleted);
    tagScanVolume volume;
    volume.m_RootPath = u"E:\\";
    volume.m_FileSystemName = u"NTFS";
    auto owner = std::make_shared<CScanOwnerQueue>();
    CScanDiskDlg engine(owner);
    engine.SetVolume(&volume);
    const uint64_t start = GetTickCountMs();
    if (!engine.StartScan(CString(), true))
        return 1;
    tagOwnerMessage message;
    while (owner->WaitMessage(&message, -1))
        if (message.m_Message == WM_SCAN_FINISHED)
            break;
    const uint64_t ms = GetTickCountMs() - start;
    (void)engine.WaitThreadEnd();
    const double seconds = ms == 0 ? 0.001 : static_cast<double>(ms) / 1000.0;
    if (argc == 3) {
        FILE* list = std::fopen(argv[2], "w");
        if (!list)
            return 1;
        // One buffer for the whole list: the peer's list is printed as plainly.
        std::string text;
        for (const auto& item : owner->TakeFoundFiles()) {
            text += std::to_string(item->GetReference());
            text += '\t';
            const std::u16string& name = item->GetName().Str();
            if (std::all_of(name.begin(), name.end(), [](char16_t ch) { return ch < 0x80; }))
                text.append(name.begin(), name.end());
            else
                text += item->GetName().ToUtf8();
            text += '\n';
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), list) == text.size();
        if (std::fclose(list) != 0 || !written)
            return 1;
    }
    std::printf("dravolin: %llu records, %zu deleted files found, %.3f s, %.0f records/s\n",
                static_cast<unsigned long long>(records), owner->GetFoundFileTotal(), seconds,
                static_cast<double>(records) / seconds);
    return 0;
}
