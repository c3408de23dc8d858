// The language file: lookups by key, the unscrambling step and checked formatting of its texts.
#include "app/LangFile.h"

#include "app/AppGlobals.h"
#include "app/CompoundFile.h"
#include "app/Trace.h"
#include "platform/ByteSpan.h"
#include "platform/StructuredStorage.h"

#include <vector>

namespace {

/// Reads at most kLangReadLimit bytes of a section's stream: through the system's structured
/// storage where there is one, through our own reader otherwise.
bool ReadLangStream(const CString& path, const CString& section, std::vector<uint8_t>* bytes) {
    if (HasSystemStorage())
        return ReadSystemStorageStream(path, section, kLangReadLimit, bytes);
    CCompoundFile file;
    return file.Open(path) && file.ReadStream(section, kLangReadLimit, bytes);
}

CString LookUp(const CString& section, const CString& key) {
    char16_t buffer[kLangTextCapacity] = {};
    (void)ReadLangString(section, key, CString(), buffer, kLangTextCapacity, GetLangFilePath());
    return CString(buffer);
}

} // namespace

CString GetLangFilePath() {
    const char16_t* name = g_CodePage == 936 ? u"cn.dat" : g_CodePage == 950 ? u"tr.dat" : u"en.dat";
    return JoinPath(MakeAppPath(u"language"), name);
}

void UnscrambleLangData(uint8_t* bytes, size_t byteCount) {
    if (!bytes)
        return;
    for (size_t i = 0; i + 4 < byteCount; i += 4) {
        const uint32_t word = CByteSpan::LoadU32(bytes + i) ^ kLangScrambleMask;
        bytes[i] = static_cast<uint8_t>(word);
        bytes[i + 1] = static_cast<uint8_t>(word >> 8);
        bytes[i + 2] = static_cast<uint8_t>(word >> 16);
        bytes[i + 3] = static_cast<uint8_t>(word >> 24);
    }
}

bool FindLangEntry(const uint8_t* bytes, size_t byteCount, const CString& key, CString* value) {
    if (!bytes)
        return false;
    // The text ends at character byteCount / 2, where the reader puts its terminator (an odd last
    // byte is dropped with it), or earlier at an empty entry.
    const size_t units = byteCount / 2;
    size_t pos = 0;
    while (pos < units) {
        size_t end = pos;
        while (end < units && CByteSpan::LoadU16(bytes + 2 * end) != 0)
            ++end;
        if (end == pos)
            return false; // an empty entry ends the run
        size_t equals = pos;
        while (equals < end && CByteSpan::LoadU16(bytes + 2 * equals) != u'=')
            ++equals;
        if (equals < end && static_cast<int>(equals - pos) == key.GetLength()) {
            bool same = true;
            for (size_t k = pos; k < equals && same; ++k)
                same = CByteSpan::LoadU16(bytes + 2 * k) == key.GetAt(static_cast<int>(k - pos));
            if (same) {
                std::u16string text;
                text.reserve(end - equals - 1);
                for (size_t k = equals + 1; k < end; ++k)
                    text += static_cast<char16_t>(CByteSpan::LoadU16(bytes + 2 * k));
                *value = CString(std::move(text));
                return true;
            }
        }
        pos = end + 1;
    }
    return false;
}

bool ReadLangString(const CString& section, const CString& key, const CString& defaultText, char16_t* buffer,
                    size_t length, const CString& filePath) {
    std::vector<uint8_t> bytes;
    CString value;
    bool found = false;
    if (ReadLangStream(filePath, section, &bytes) && !bytes.empty()) {
        UnscrambleLangData(bytes.data(), bytes.size());
        found = FindLangEntry(bytes.data(), bytes.size(), key, &value);
    }
    // Always terminated, whatever the buffer held before.
    CopyTextTo(buffer, length, found ? value.View() : defaultText.View());
    return found;
}

CString GetLangText(const CString& key) {
    return LookUp(u"UI", key);
}

CString GetLangMessage(const CString& key) {
    return LookUp(u"Message", key);
}

void TraceLangFormatMismatch(const CString& text) {
    TraceDebug(u"[Lang] the text \"%s\" does not fit its arguments; shown as it stands\n", text);
}
