// CPreviewDataSource: the extension rule and the reads of a preview.
#include "preview/PreviewDataSource.h"

#include "engine/recovery/RecoverFileFactory.h"
#include "engine/RecoverMode.h"
#include "platform/System.h"

#include <algorithm>
#include <cstring>

namespace {

// Brings the bytes of one found file or deep-scan hit into memory and answers what its extension
// says about it. SetSource or SetHit comes first; the mode they store then decides whether
// OpenStream reads the hit's sectors directly or has the file system's recoverer copy the file.
// The item, partition and hit are held as plain pointers and must outlive the object, while the
// volume is copied. The extension is worked out once and kept, even when empty, so it must not be
// asked for before the source is set.
constexpr uint64_t kHitSector = 512;

// Only the extension is folded to lower case, so the list's entries must be lower case already and
// carry their dot.
bool InList(const CString& extension, std::initializer_list<const char16_t*> list) {
    std::u16string lower = extension.Str();
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (const char16_t* entry : list)
        if (lower == entry)
            return true;
    return false;
}

} // namespace

int32_t FileSystemKindOfName(const CString& name) {
    if (name == u"NTFS")
        return 7;
    if (name == u"FAT32")
        return 11;
    if (name == u"FAT")
        return 6;
    if (name == u"exFAT")
        return -7;
    return 0;
}

// Has to stay the inverse of FileSystemKindOfName: OpenStream turns a volume's name into a kind
// and back again, and an empty name ends the read.
CString FileSystemNameOfKind(int32_t kind) {
    switch (kind) {
    case 7: return u"NTFS";
    case 11: return u"FAT32";
    case 6: return u"FAT";
    case -7: return u"exFAT";
    default: return CString();
    }
}

uint64_t PreviewHitWindowBytes(int64_t size) {
    if (size < 0)
        return kHitSector;
    // The division rounds down and one sector is added, so the window is never empty: 0 gives 512
    // bytes, 1000 gives 1024, and an exact 512 also gives 1024.
    const uint64_t sectors = static_cast<uint64_t>(size) / kHitSector + 1;
    if (sectors > kPreviewHitWindowCap / kHitSector)
        return kPreviewHitWindowCap;
    return sectors * kHitSector;
}

CString PathExtension(const CString& name) {
    const std::u16string& s = name.Str();
    const size_t dot = s.rfind(u'.');
    if (dot == std::u16string::npos)
        return CString();
    // A separator after the last dot means the dot belongs to a folder: "a.b\c" has no extension,
    // while "x.tar.gz" gives ".gz".
    const size_t slash = s.find_first_of(u"\\/", dot);
    if (slash != std::u16string::npos)
        return CString();
    return CString(s.substr(dot));
}

void CPreviewDataSource::SetSource(const tagScanVolume* volume, const tagPreviewPartition* partition,
                                   const CFileItem* item, int mode, VolumeLookup lookup) {
    m_Item = item;
    m_HasVolume = volume != nullptr;
    if (volume)
        m_Volume = *volume;
    m_Partition = partition;
    m_Mode = mode;
    m_Lookup = std::move(lookup);
}

void CPreviewDataSource::SetHit(const tagPreviewHit* hit, int mode, bool withExtension) {
    m_Hit = hit;
    m_Mode = mode;
    m_HitHasExtension = withExtension;
}

const CString& CPreviewDataSource::GetExtension() {
    if (m_HasExtension)
        return m_Extension;
    if (m_Item) {
        m_Extension = PathExtension(m_Item->GetName());
    } else if (m_Hit && m_HitHasExtension) {
        const tagDeepScanHit& hit = m_Hit->m_Hit;
        // The length is bounded by the array, so a stored extension that fills it without a
        // terminator is not read past its end.
        const size_t length = strnlen(hit.m_Extension, sizeof hit.m_Extension);
        m_Extension = u".";
        m_Extension += AnsiToWide(std::string(hit.m_Extension, length));
    }
    m_HasExtension = true;
    return m_Extension;
}

bool CPreviewDataSource::IsImage() {
    return InList(GetExtension(), {u".png", u".jpg", u".jpeg", u".bmp", u".gif", u".ico"});
}

bool CPreviewDataSource::IsText() {
    return InList(GetExtension(), {u".txt", u".ini", u".log", u".xml", u".h", u".c", u".cpp", u".css", u".html",
                                   u".htm", u".asp", u".aspx", u".php", u".m", u".bat"});
}

int32_t CPreviewDataSource::FindFileSystemKind() {
    // A lost partition brings its own kind, so neither the volume nor the drive-letter lookup is
    // used in this mode.
    if (m_Mode == kRecoverModeLostPartition)
        return m_Partition ? m_Partition->m_Kind : 0;
    // A volume found here is kept for later calls; a failed lookup is tried again next time.
    if (!m_HasVolume && m_Lookup && m_Item) {
        const char16_t letter = m_Item->GetDriveLetter();
        if (letter && m_Lookup(letter, &m_Volume))
            m_HasVolume = true;
    }
    return m_HasVolume ? FileSystemKindOfName(m_Volume.m_FileSystemName) : 0;
}

bool CPreviewDataSource::OpenStream(int32_t maxBytes, uint64_t cap, std::vector<uint8_t>* out) {
    if (m_Mode == kRecoverModeDeepScan)
        return ReadHit(out);
    if (!m_Item)
        return false;
    // Must run before m_HasVolume and m_Volume are used below, since it may fill both through the
    // lookup.
    const int32_t kind = FindFileSystemKind();
    const CString name = FileSystemNameOfKind(kind);
    if (name.IsEmpty())
        return false;
    std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(name, nullptr);
    if (!recoverer)
        return false;
    // A request for the whole file, or for more than the cap, is cut to the cap: the recoverer then
    // copies only that much, and the caller's memory stays bounded whatever the file's size says.
    uint64_t length = maxBytes <= 0 ? 0 : static_cast<uint64_t>(maxBytes);
    // A length of 0 stands for the whole file and a cap of 0 for no cap. With a cap of 65536, a
    // whole-file request on 5000000 bytes becomes 65536, while one on 1000 bytes stays 0.
    if (cap && (length == 0 ? m_Item->GetSize() > cap : length > cap))
        length = cap;
    const tagLostPartitionVolume* lost = m_Partition ? &m_Partition->m_Volume : nullptr;
    return recoverer->Preview(m_HasVolume ? &m_Volume : nullptr, lost, m_Item, length, m_Mode, out);
}

bool CPreviewDataSource::ReadHit(std::vector<uint8_t>* out) const {
    if (!m_Hit || !m_Hit->m_Source || !m_Hit->m_Source->IsOpen())
        return false;
    const tagDeepScanHit& hit = m_Hit->m_Hit;
    // The sum is checked by subtraction before it is formed, because signed overflow is undefined.
    if (hit.m_WindowBase < 0 || hit.m_Offset < 0 || hit.m_Offset > INT64_MAX - hit.m_WindowBase)
        return false;
    // Rounds down to a sector boundary, so byte 1300 starts the read at 1024. Windows takes only
    // sector-aligned reads on raw volumes and disks.
    const uint64_t start = static_cast<uint64_t>(hit.m_WindowBase + hit.m_Offset) / kHitSector * kHitSector;
    const uint64_t bytes = PreviewHitWindowBytes(hit.m_Size);
    std::vector<uint8_t> data(bytes, 0);
    // Positional reads only: the source is shared with the deep scan and the thumbnail worker.
    uint64_t done = 0;
    while (done < bytes) {
        uint32_t got = 0;
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(bytes - done, 1u << 20));
        // An error or an empty read ends the loop but keeps what came before it; the rest of the
        // window stays zero and the size does not shrink.
        if (m_Hit->m_Source->ReadAt(start + done, data.data() + done, want, &got) != 0 || got == 0)
            break;
        done += got;
    }
    if (done == 0)
        return false;
    *out = std::move(data);
    return true;
}
