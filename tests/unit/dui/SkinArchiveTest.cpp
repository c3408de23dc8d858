// The skin archive as the build packs it: our zip reader against the packer's, and every layout.
#include "dui/core/ContainerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/core/ZipArchive.h"
#include "platform/FileOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;

namespace {

// Checks the packed skin from both ends: the zip reader must give back the bytes that went into
// the archive and refuse damaged copies, and the dialog builder must turn its layouts into
// controls. The tests read the archive from the build directory, so the skin has to be packed
// before they run. The layout tests also point the paint manager's static resource settings at
// that archive, and clear the archive name at their end so that later tests do not inherit it.
std::vector<uint8_t> SkinArchiveBytes() {
    return ReadBytes(BuildPath("skin/SKIN.zip"));
}

// The page tags of the main window and the preview's drawing control, answered with empty containers.
class CPageTags : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const char16_t* className) override {
        static const char16_t* const kPages[] = {
            u"HomeCtrl",          u"DiskListCtrl",     u"PartitionFormated",   u"RemoveableDiskList",
            u"PartitionRecvCtrl", u"HDPartListCtrl",   u"FileTypeCtrl",        u"ScanCtrl",
            u"ScanResultCtrl",    u"FindLostPartCtrl", u"SuperScanResultCtrl", u"FuncTabCtrl",
            u"LostDiskList",      u"PreViewCtrl",      u"WndMediaDisplay",     u"PlayPanel",
            // The phone pages.
            u"MobileConnectCtrl", u"MobileSelectRecvCtrl", u"MobileImageCtrl", u"MobileImageCheckCtrl",
            u"MobileDiskListCtrl", u"MobileScanSQLiteCtrl", u"MobileScanSQLiteResultCtrl"};
        // Each match makes a new container and keeps no pointer to it, so the caller has to take
        // it over.
        for (const char16_t* page : kPages)
            if (CString(className) == page)
                return new CContainerUI;
        return nullptr;
    }
};

} // namespace

TEST(ZipArchive, ReadsEveryEntryOfTheSkinByteForByte) {
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(SkinArchiveBytes())) << "build the skin target first";
    ASSERT_GT(zip.GetCount(), 10u);
    int layouts = 0;
    for (size_t i = 0; i < zip.GetCount(); ++i) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(zip.Read(i, &data)) << zip.GetName(i).ToUtf8();
        const std::string name = zip.GetName(i).ToUtf8();
        // The length test keeps the subtraction from wrapping on short names. Layouts are compared
        // with the source tree, and everything else with the pictures in the build tree.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) {
            EXPECT_EQ(data, ReadBytes(SourcePath(("skin/" + name).c_str()))) << name;
            ++layouts;
        } else {
            EXPECT_EQ(data, ReadBytes(BuildPath(("skin/images/" + name).c_str()))) << name;
        }
    }
    // Without this, an archive of pictures alone would pass the loop above.
    EXPECT_GE(layouts, 2);
    // Names compare as Windows paths do.
    size_t index = 0;
    // Both the separator and the letter case differ from the stored name, which GetName then
    // returns as it was packed.
    EXPECT_TRUE(zip.Find(u"SYS\\Close_Nor.PNG", &index));
    EXPECT_EQ(zip.GetName(index), u"sys/close_nor.png");
    // The whole name has to match: close.png is not taken for close_nor.png.
    EXPECT_FALSE(zip.Find(u"sys/close.png", &index));
}

TEST(ZipArchive, RefusesDamagedArchivesWithoutReadingPastThem) {
    const std::vector<uint8_t> good = SkinArchiveBytes();
    // An empty archive would make good.size() - 1 below wrap to a huge cut.
    ASSERT_FALSE(good.empty());
    // Cut anywhere, the archive either does not open or its entries fail their checks.
    for (size_t cut : {size_t{0}, size_t{21}, good.size() / 2, good.size() - 1}) {
        CZipArchive zip;
        // Each cut gets a vector of its own length, so a read past the cut leaves the buffer
        // instead of landing on the good bytes that followed.
        if (!zip.Open(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))))
            continue;
        std::vector<uint8_t> data;
        for (size_t i = 0; i < zip.GetCount(); ++i)
            (void)zip.Read(i, &data);
    }
    // A flipped byte in the compressed data fails the CRC (or the inflation), never gives other bytes.
    std::vector<uint8_t> damaged = good;
    // The first local entry's data starts after its 30-byte header and its name.
    const size_t nameLength = damaged[26] | (damaged[27] << 8);
    // The name length is a little-endian pair at offset 26. With a 20-byte name the data starts at
    // 50 and byte 54 is changed; the sum counts on the first entry having no extra field. XOR with
    // a nonzero value is sure to change the byte, whatever it was.
    damaged[30 + nameLength + 4] ^= 0x55;
    CZipArchive bad;
    // Opening still succeeds because the directory is intact; the damage shows when the entry is
    // read.
    ASSERT_TRUE(bad.Open(damaged));
    std::vector<uint8_t> data;
    EXPECT_FALSE(bad.Read(0, &data));
    EXPECT_TRUE(data.empty());
    // A directory that points past the end is refused.
    std::vector<uint8_t> pointing = good;
    // The zip end record is 22 bytes long when the archive has no comment, so it starts that far
    // from the end. Its bytes 16 to 19 hold the directory's offset, low byte first; three bytes of
    // 0xFF make that at least 16,777,215.
    const size_t end = pointing.size() - 22;
    pointing[end + 16] = 0xFF;
    pointing[end + 17] = 0xFF;
    pointing[end + 18] = 0xFF;
    EXPECT_FALSE(CZipArchive().Open(pointing));
    // A hundred zeros are long enough for an end record but hold no signature of one.
    EXPECT_FALSE(CZipArchive().Open(std::vector<uint8_t>(100, 0)));
}

TEST(SkinLayouts, EveryLayoutOfTheSkinBuilds) {
    // These settings are static and shared by the managers made below, so they come before the
    // first build.
    CPaintManagerUI::SetResourcePath(BuildPath("skin"));
    CPaintManagerUI::SetResourceZip(u"SKIN.zip");
    CPaintManagerUI::ResetResourceCache();
    // This second reader just lists the names; the builder loads each layout through the resource
    // settings above.
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(SkinArchiveBytes()));
    CPageTags pages;
    int built = 0;
    for (size_t i = 0; i < zip.GetCount(); ++i) {
        const CString name = zip.GetName(i);
        if (!name.EndsWith(u".xml"))
            continue;
        // A new manager for each layout keeps the names and root of one from mixing with the next.
        CPaintManagerUI manager;
        manager.Init(nullptr);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(name, &pages, &manager);
        // A failed build is reported and the loop goes on, so one run names every layout that does
        // not build.
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        if (root) {
            manager.AttachDialog(root);
            ++built;
        }
    }
    EXPECT_GE(built, 2);
    CPaintManagerUI::SetResourceZip(CString());
    CPaintManagerUI::ResetResourceCache();
}

TEST(SkinLayouts, MessageBoxFindsItsBottomCancelButtonByName) {
    CPaintManagerUI::SetResourcePath(BuildPath("skin"));
    CPaintManagerUI::SetResourceZip(u"SKIN.zip");
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(u"dlg_message.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    // Positions exist after a layout, so the window is laid out at the initial size the markup
    // gives before places are compared.
    manager.UpdateLayout(tagUIRect{0, 0, manager.GetInitSize().cx, manager.GetInitSize().cy});
    EXPECT_EQ(manager.GetInitSize().cx, 380);
    EXPECT_EQ(manager.GetInitSize().cy, 180);
    EXPECT_EQ(manager.GetCaptionRect().bottom, 30);
    CControlUI* cancel = manager.FindControl(u"btnClose");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetText(), u"\u53D6\u6D88");
    // The window is 180 high, so a top below 100 puts the button in the lower part and not in the
    // 30-pixel caption.
    EXPECT_GT(cancel->GetPos().top, 100);
    EXPECT_GT(cancel->GetPos().left, manager.FindControl(u"btnYes")->GetPos().left);
    for (const char16_t* name :
         {u"caption", u"context", u"infoLogo", u"errorLogo", u"warnLogo", u"RadioGroup", u"RemainPath",
          u"OnSamePath", u"checkRemainFullPath", u"btnLeft", u"btnYes"})
        EXPECT_NE(manager.FindControl(name), nullptr) << CString(name).ToUtf8();
    CPaintManagerUI::SetResourceZip(CString());
}
