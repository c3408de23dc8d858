// dravolin-deepscan: lists the deep scan's hits of an image file, or carves them, without a window.
#include "engine/DeepScanImage.h"
#include "engine/EngineTexts.h"
#include "engine/HitCarver.h"
#include "engine/ScanHandOver.h"
#include "engine/TypePluginRegistry.h"
#include "platform/RawFile.h"
#include "platform/System.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

/// Keeps the hits; progress and plain messages go nowhere.
class CCollectingOwner : public CScanHandOver {
public:
    // All three overrides report success, so the scan carries on as if a window had taken the
    // message. A progress record arrives by unique_ptr and is freed when the call ends.
    EPostResult PostOwnerMessage(uint32_t, uintptr_t, intptr_t) override { return EPostResult::kPosted; }
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
};

// Returns the exit code as well, so callers can write "return Usage()". Wrong arguments give 2,
// failures while working give 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: dravolin-deepscan list IMAGE [--types NAME,NAME...] [--step BYTES]\n"
                 "       dravolin-deepscan recover IMAGE OUTDIR [--types NAME,NAME...] [--step BYTES]\n"
                 "  The plug-ins are read from the folder \"type\" beside the program (--plugins FOLDER\n"
                 "  names the folder that holds \"type\" instead).\n");
    return 2;
}

// Cuts the program's path at its last separator, so "/opt/tools/dravolin-deepscan" gives
// "/opt/tools". A path without a separator gives the current folder.
CString ProgramFolder() {
    const CString program = GetProgramPath();
    const int at = program.ReverseFind(PathSeparator());
    return at > 0 ? CString(program.View().substr(0, static_cast<size_t>(at))) : CString(u".");
}

// Splits at commas and drops empty names: "zip,,jpg," gives "zip" and "jpg", and an empty list
// gives no names.
std::vector<CString> SplitNames(const std::string& list) {
    std::vector<CString> names;
    size_t from = 0;
    // The position may equal the size, after a trailing comma; substr accepts that and returns an
    // empty text, and the missing comma then ends the loop.
    while (from <= list.size()) {
        const size_t comma = list.find(',', from);
        const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty())
            names.push_back(CString::FromUtf8(name));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const bool recover = command == "recover";
    if (!recover && command != "list")
        return Usage();
    if (recover && argc < 4)
        return Usage();
    const CString image = CString::FromUtf8(argv[2]);
    const CString outFolder = recover ? CString::FromUtf8(argv[3]) : CString();
    CString pluginFolder = ProgramFolder();
    std::vector<CString> types;
    tagAdvScanSettings settings;
    // Options follow the positional arguments, which are one longer for "recover" because of
    // OUTDIR.
    for (int i = recover ? 4 : 3; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so one in last place is an error whatever its name. The
        // branches below step over the value with ++i.
        if (i + 1 >= argc)
            return Usage();
        if (option == "--types")
            types = SplitNames(argv[++i]);
        else if (option == "--plugins")
            pluginFolder = CString::FromUtf8(argv[++i]);
        else if (option == "--step") {
            // A step takes effect only together with this switch; without --step the settings keep
            // their defaults.
            settings.m_Enabled = 1;
            settings.m_ClusterSize = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else
            return Usage();
    }
    // The driver has no language file; its texts only label progress nobody sees.
    SetEngineLangTextSource([](const CString&) { return CString(); });

    CTypePluginRegistry registry(pluginFolder, [](const CString&) {
        std::fprintf(stderr, "dravolin-deepscan: no format plug-in could be loaded\n");
    });
    // Nothing is printed here because the message belongs to the callback given to the registry.
    if (registry.GetCount() == 0)
        return 1;
    {
        // An image that cannot be read or holds nothing is a failure, not a scan that found nothing.
        CRawFile probe;
        uint64_t bytes = 0;
        const uint32_t error = probe.Open(image);
        if (error != 0 || probe.GetSize(&bytes) != 0) {
            std::fprintf(stderr, "dravolin-deepscan: cannot open %s (error %u)\n", argv[2], error);
            return 1;
        }
        if (bytes == 0) {
            std::fprintf(stderr, "dravolin-deepscan: %s is empty\n", argv[2]);
            return 1;
        }
    }
    // Shared, so that main still holds the owner after the scan and can take the messages and hits
    // from it.
    auto owner = std::make_shared<CCollectingOwner>();
    if (!RunDeepScanOnImage(image, registry, types, settings, owner))
        return 1;
    // What would be a message box in a window becomes an error line, and the first one ends the
    // program.
    for (const tagOwnerMessageBox& box : owner->TakeMessageBoxes()) {
        std::fprintf(stderr, "dravolin-deepscan: cannot open %s (error %u)\n", argv[2], box.m_ErrorCode);
        return 1;
    }
    // These pointers own the hits and have to outlive the carving, which works on plain pointers
    // to them.
    const std::vector<std::unique_ptr<tagDeepScanHit>> hits = owner->TakeDeepScanHits();
    if (!recover) {
        for (const auto& hit : hits) {
            // A hit's offset counts from its window, so the window's base is added: base 1048576
            // and offset 512 give byte 1049088 of the image.
            const int64_t start = hit->m_WindowBase + hit->m_Offset;
            std::printf("%s\t%" PRId64 "\t%" PRId64 "%s\n", hit->m_Name, start, hit->m_Size,
                        hit->m_Status == 2 ? "\tincomplete" : "");
        }
        std::printf("found %zu\n", hits.size());
        return 0;
    }
    CRawFile source;
    if (source.Open(image) != 0) {
        std::fprintf(stderr, "dravolin-deepscan: cannot open %s\n", argv[2]);
        return 1;
    }
    std::vector<const tagDeepScanHit*> list;
    for (const auto& hit : hits)
        list.push_back(hit.get());
    // The carver is given a pointer to source, which is declared earlier and therefore destroyed
    // later.
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(list, outFolder);
    std::printf("recovered %u of %zu\n", stats.m_Written, hits.size());
    if (stats.m_NoSpace)
        std::fprintf(stderr, "dravolin-deepscan: the destination has no room for the next file\n");
    if (stats.m_SourceGone)
        std::fprintf(stderr, "dravolin-deepscan: %s could no longer be read\n", argv[2]);
    // An image without hits is no failure at this point; hits of which none could be written are.
    if (stats.m_Written == 0 && !hits.empty()) {
        std::fprintf(stderr, "dravolin-deepscan: none of the %zu files could be written to %s\n", hits.size(),
                     argv[3]);
        return 1;
    }
    // A run cut short by a lost source or a full destination returns 1, even if some files were
    // recovered.
    return stats.m_SourceGone || stats.m_NoSpace ? 1 : 0;
}
