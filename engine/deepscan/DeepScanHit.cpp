// The explicit stored form of a deep-scan hit.
#include "engine/deepscan/DeepScanHit.h"

#include "platform/ByteFields.h"

#include <cstring>

namespace {

// The field's bytes up to the first NUL; false when the field holds none.
bool GetStoredText(CByteSpan field, std::string_view* text) {
    // The search stops at the field's end, so a text that fills its field without a NUL is refused
    // rather than read on into the next field. A NUL in the first byte is a valid empty text.
    const void* nul = std::memchr(field.Data(), 0, field.Size());
    if (!nul)
        return false;
    *text = std::string_view(reinterpret_cast<const char*>(field.Data()),
                             static_cast<size_t>(static_cast<const uint8_t*>(nul) - field.Data()));
    return true;
}

} // namespace

// The field is cleared before the copy, so text must not point into the field itself.
void SetHitText(char* field, size_t fieldBytes, std::string_view text) {
    if (!field || fieldBytes == 0)
        return;
    // One byte is kept back for the terminator: a 21-byte field takes at most 20 bytes of text.
    const size_t length = text.size() < fieldBytes - 1 ? text.size() : fieldBytes - 1;
    std::memset(field, 0, fieldBytes);
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length)
        std::memcpy(field, text.data(), length);
}

std::string_view GetHitText(const char* field, size_t fieldBytes) {
    if (!field)
        return {};
    // Unlike GetStoredText, a missing NUL is accepted here and the whole array is the text.
    const void* nul = std::memchr(field, 0, fieldBytes);
    return std::string_view(field,
                            nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldBytes);
}

bool EncodeDeepScanHit(const tagDeepScanHit& hit, uint8_t* out, size_t outSize) {
    if (!out || outSize < kDeepScanHitRecordSize)
        return false;
    PutU32(out + kDeepScanHitPluginIndexOffset, static_cast<uint32_t>(hit.m_PluginIndex));
    PutU64(out + kDeepScanHitWindowBaseOffset, static_cast<uint64_t>(hit.m_WindowBase));
    PutU64(out + kDeepScanHitOffsetOffset, static_cast<uint64_t>(hit.m_Offset));
    PutU64(out + kDeepScanHitSizeOffset, static_cast<uint64_t>(hit.m_Size));
    // Passing the name through GetHitText and SetHitText, instead of copying the array, keeps
    // stray bytes after its NUL out of the record.
    SetHitText(reinterpret_cast<char*>(out + kDeepScanHitNameOffset), kDeepScanHitNameBytes,
               GetHitText(hit.m_Name, kDeepScanHitNameBytes));
    PutU32(out + kDeepScanHitStatusOffset, static_cast<uint32_t>(hit.m_Status));
    PutU32(out + kDeepScanHitCheckedOffset, static_cast<uint32_t>(hit.m_Checked));
    SetHitText(reinterpret_cast<char*>(out + kDeepScanHitExtensionOffset), kDeepScanHitExtensionBytes,
               GetHitText(hit.m_Extension, kDeepScanHitExtensionBytes));
    return true;
}

bool DecodeDeepScanHit(CByteSpan bytes, tagDeepScanHit* out) {
    // The whole record must be present before any field is read; a longer span is accepted and the
    // rest ignored.
    if (!out || !bytes.Has(0, kDeepScanHitRecordSize))
        return false;
    uint32_t pluginIndex = 0, status = 0, checked = 0;
    uint64_t base = 0, offset = 0, size = 0;
    std::string_view name, extension;
    if (!bytes.U32(kDeepScanHitPluginIndexOffset, &pluginIndex) ||
        !bytes.U64(kDeepScanHitWindowBaseOffset, &base) || !bytes.U64(kDeepScanHitOffsetOffset, &offset) ||
        !bytes.U64(kDeepScanHitSizeOffset, &size) ||
        !GetStoredText(bytes.Sub(kDeepScanHitNameOffset, kDeepScanHitNameBytes), &name) ||
        !bytes.U32(kDeepScanHitStatusOffset, &status) || !bytes.U32(kDeepScanHitCheckedOffset, &checked) ||
        !GetStoredText(bytes.Sub(kDeepScanHitExtensionOffset, kDeepScanHitExtensionBytes), &extension))
        return false;
    // The hit is built in a local and assigned at the end, once both texts have been found
    // terminated, so a failed decode leaves the caller's hit as it was.
    tagDeepScanHit hit;
    // The casts undo those in EncodeDeepScanHit, so negative values survive the trip through
    // unsigned fields.
    hit.m_PluginIndex = static_cast<int32_t>(pluginIndex);
    hit.m_WindowBase = static_cast<int64_t>(base);
    hit.m_Offset = static_cast<int64_t>(offset);
    hit.m_Size = static_cast<int64_t>(size);
    SetHitText(hit.m_Name, kDeepScanHitNameBytes, name);
    hit.m_Status = static_cast<int32_t>(status);
    hit.m_Checked = static_cast<int32_t>(checked);
    SetHitText(hit.m_Extension, kDeepScanHitExtensionBytes, extension);
    *out = hit;
    return true;
}
