// The preview window's decisions.
#include "preview/PreviewLoader.h"

#include "app/LangFile.h"
#include "app/TextUtils.h"
#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "preview/PreviewDataSource.h"

#include <cstring>

namespace {

// Decides how the preview window shows a file and prepares the text it displays. ChoosePreview
// maps the known facts to a page, a kind and read limits; the other functions then build the hex
// view, the title or the decoded text from bytes and names the caller already holds. Nothing here
// reads a file or keeps state between calls.
constexpr int kTitleNameChars = 30;

/// How many bytes the UTF-8 sequence that starts with lead takes, or 0 for a byte that cannot lead.
size_t Utf8SequenceLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and 0xF5 and above
    // because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

/// Whether bytes are well-formed UTF-8; a sequence cut by the end is allowed and its start returned.
bool IsUtf8(const uint8_t* bytes, size_t count, size_t* end) {
    size_t i = 0;
    while (i < count) {
        const size_t length = Utf8SequenceLength(bytes[i]);
        if (length == 0)
            return false;
        // The bytes may be the start of a longer file, so the last character can be cut. For 61 E2
        // 82, end becomes 1 and the caller drops the two stray bytes; what is there must still be
        // continuation bytes.
        if (length > count - i) {
            for (size_t k = i + 1; k < count; ++k)
                if ((bytes[k] & 0xC0) != 0x80)
                    return false;
            *end = i;
            return true;
        }
        for (size_t k = 1; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        // Overlong three- and four-byte forms and surrogates are not UTF-8.
        if (length == 3 && ((bytes[i] == 0xE0 && bytes[i + 1] < 0xA0) || (bytes[i] == 0xED && bytes[i + 1] >= 0xA0)))
            return false;
        // A second byte below 0x90 after 0xF0 encodes a value that fits three bytes; one from 0x90
        // after 0xF4 lies beyond U+10FFFF.
        if (length == 4 && ((bytes[i] == 0xF0 && bytes[i + 1] < 0x90) || (bytes[i] == 0xF4 && bytes[i + 1] >= 0x90)))
            return false;
        i += length;
    }
    *end = count;
    return true;
}

void AppendHexByte(std::u16string* out, uint8_t value) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    out->push_back(kDigits[value >> 4]);
    out->push_back(kDigits[value & 15]);
}

} // namespace

tagPreviewChoice ChoosePreview(const tagPreviewFacts& facts) {
    tagPreviewChoice choice;
    // The order of the tests is the priority: an image or text extension wins over a plug-in, and
    // a plug-in over a handler. Images and texts ask for 0 bytes, meaning the whole file up to the
    // cap, whereas the other kinds name their limit outright.
    if (facts.m_IsImage) {
        choice = {EPreviewPage::kPreview, EPreviewKind::kImage, 0, kPreviewImageCap};
    } else if (facts.m_IsText) {
        choice = {EPreviewPage::kPreview, EPreviewKind::kText, 0, kPreviewTextCap};
    } else if (facts.m_HasPlugin) {
        choice = {EPreviewPage::kPreview, EPreviewKind::kPlugin, static_cast<int32_t>(kPreviewImageCap), kPreviewImageCap};
    } else if (facts.m_PreviewerEnabled && facts.m_HasHandler) {
        choice = {EPreviewPage::kPreview, EPreviewKind::kHandler, static_cast<int32_t>(kPreviewImageCap), kPreviewImageCap};
    } else {
        choice = {EPreviewPage::kNotSupported, EPreviewKind::kNone, static_cast<int32_t>(kPreviewHexBytes),
                  kPreviewHexBytes};
    }
    return choice;
}

EPreviewPage PageAfterFailedPaint(bool handlerHasNoInterface) {
    return handlerHasNoInterface ? EPreviewPage::kBinary : EPreviewPage::kBroken;
}

tagHexView BuildHexView(const uint8_t* bytes, size_t count) {
    std::u16string hex = u"{f 5}", chars = u"{f 5}", hexRow, charRow;
    for (size_t i = 0; i < count; ++i) {
        // The break is written before a row's first byte, so 32 bytes give two rows and no
        // trailing empty one. Both columns break at the same byte, which keeps them aligned.
        if (i > 0 && i % 16 == 0) {
            hex += hexRow + u"{n}";
            chars += charRow + u"{n}";
            hexRow.clear();
            charRow.clear();
        }
        AppendHexByte(&hexRow, bytes[i]);
        hexRow += u"{x 4}";
        // The text is the library's markup: braces would open tags and control bytes garble it.
        const uint8_t b = bytes[i];
        const bool plain = b >= 0x20 && b < 0x7F && b != '{' && b != '}';
        charRow.push_back(plain ? static_cast<char16_t>(b) : u'.');
    }
    // The last row, full or partial, is still pending here; with no bytes at all only the font
    // tags remain.
    hex += hexRow + u"{/f}";
    chars += charRow + u"{/f}";
    return {CString(hex), CString(chars)};
}

CString PreviewTitleName(const CString& name) {
    // A name of 30 characters stays whole; one of 31 becomes its first 30 plus three dots.
    if (name.GetLength() <= kTitleNameChars)
        return name;
    return CString(name.Str().substr(0, kTitleNameChars) + std::u16string(u"..."));
}

CString PreviewTitle(const CString& format, const CString& name, uint64_t size) {
    return FormatLangText(format, PreviewTitleName(name), FormatSizeText(size));
}

CString PreviewTitleOfItem(const CString& format, int mode, const tagDeepScanHit* hit, const CFileItem* item) {
    CString name;
    if (mode == kRecoverModeDeepScan && hit)
        name = AnsiToWide(std::string(hit->m_Name, strnlen(hit->m_Name, sizeof hit->m_Name)));
    else if (item)
        name = item->GetName();
    return PreviewTitle(format, name, PreviewSizeOfItem(mode, hit, item));
}

uint64_t PreviewSizeOfItem(int mode, const tagDeepScanHit* hit, const CFileItem* item) {
    if (mode == kRecoverModeDeepScan && hit)
        return hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size) : 0;
    return item ? item->GetSize() : 0;
}

CString PreviewTextNote(uint64_t fileSize, uint64_t shownBytes, const CString& emptyText,
                        const CString& cutFormat) {
    if (fileSize == 0 && shownBytes == 0)
        return emptyText;
    if (fileSize > shownBytes)
        return FormatLangText(cutFormat, FormatSizeText(shownBytes));
    return CString();
}

CString WithCrLfBreaks(const CString& text) {
    const std::u16string_view in = text.Str();
    std::u16string out;
    out.reserve(in.size() + in.size() / 16);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r') {
            out += u"\r\n";
            if (i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
        } else if (in[i] == u'\n') {
            out += u"\r\n";
        } else {
            out.push_back(in[i]);
        }
    }
    return CString(out);
}

CString DecodePreviewText(const uint8_t* bytes, size_t count, unsigned codePage) {
    size_t start = 0;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    size_t end = 0;
    // Strict UTF-8 is tried first because text in another code page seldom passes it: E9 followed
    // by a plain letter already fails. Pure ASCII passes and never reaches the code page.
    if (IsUtf8(bytes + start, count - start, &end))
        return Utf8ToCString(reinterpret_cast<const char*>(bytes + start), static_cast<int>(end));
    // The fallback takes all the bytes from the first one, including any skipped mark or cut tail.
    return CodePageToWide(codePage, std::string(reinterpret_cast<const char*>(bytes), count));
}

const char16_t* PreviewFontFace(int codePage) {
    // 936 and 950 are the Windows code pages for Simplified and Traditional Chinese, which need a
    // face with those characters.
    if (codePage == 936)
        return u"微软雅黑";
    if (codePage == 950)
        return u"微軟正黑體";
    return u"tahoma";
}
