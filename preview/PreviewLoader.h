// The preview window's decisions: which page shows a file, its title, its hex view and its text.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The pages of "tabView".
enum class EPreviewPage : int { kEmpty = 0, kNotSupported = 1, kPreview = 2, kBinary = 3, kBroken = 4 };

/// How the preview control paints the file.
enum class EPreviewKind : uint8_t { kNone, kImage, kText, kPlugin, kHandler };

/// What the loader knows when it decides.
struct tagPreviewFacts {
    bool m_IsImage = false;
    bool m_IsText = false;
    bool m_HasPlugin = false;        ///< the format plug-in registry has a module for the extension
    bool m_PreviewerEnabled = false; ///< the setting "EnablePreviewer"
    bool m_HasHandler = false;       ///< the system registers a preview handler for the extension
};

/// The loader's choice: the page, the kind and how many bytes it reads (0: the whole file).
struct tagPreviewChoice {
    EPreviewPage m_Page = EPreviewPage::kNotSupported;
    EPreviewKind m_Kind = EPreviewKind::kNone;
    int32_t m_MaxBytes = 1920;
    uint64_t m_Cap = 0; ///< the most it keeps of the file
};

/// First match wins: an image, a text, the format plug-in, the system's handler (only with
/// "EnablePreviewer"), else the hex view of the first 1920 bytes.
tagPreviewChoice ChoosePreview(const tagPreviewFacts& facts);

/// The page a paint ends on when it failed: the hex view when the handler offers no way to be
/// given the file, else the broken-file picture.
EPreviewPage PageAfterFailedPaint(bool handlerHasNoInterface);

/// The hex view of the first bytes: the hex text and the character text in the library's markup,
/// 16 bytes a row. A character shows as itself when it is printable ASCII and not one of the
/// markup's delimiters; every other byte shows as '.'.
struct tagHexView {
    CString m_Hex;
    CString m_Chars;
};
tagHexView BuildHexView(const uint8_t* bytes, size_t count);

/// The name shown in the title: cut to its first 30 characters and "..." when longer.
CString PreviewTitleName(const CString& name);
/// The title from the "PreviewTitle" format (two texts: the name and the size text), through the
/// checked formatter: a format that does not fit its arguments shows as it stands.
CString PreviewTitle(const CString& format, const CString& name, uint64_t size);

struct tagDeepScanHit;
class CFileItem;
/// The title of what a preview shows: in the deep-scan mode the hit's name and size, otherwise the
/// found file's; an empty name when there is neither.
CString PreviewTitleOfItem(const CString& format, int mode, const tagDeepScanHit* hit, const CFileItem* item);

/// The size a preview gives its file: in the deep-scan mode the hit's, otherwise the found file's;
/// 0 when there is neither.
uint64_t PreviewSizeOfItem(int mode, const tagDeepScanHit* hit, const CFileItem* item);
/// The line the text view shows under the text, or empty: emptyText for a file of 0 bytes, and
/// cutFormat (one text: the size of what is shown) when the file is larger than what was read.
CString PreviewTextNote(uint64_t fileSize, uint64_t shownBytes, const CString& emptyText,
                        const CString& cutFormat);
/// A text with every line break as CR LF, as the system's edit box needs them.
CString WithCrLfBreaks(const CString& text);
/// A text file's first bytes as text: UTF-8 (a leading byte-order mark dropped, and a character cut
/// at the end of the bytes read dropped too); bytes that are not UTF-8 are read in the given code page.
CString DecodePreviewText(const uint8_t* bytes, size_t count, unsigned codePage);

/// The font face of the preview's text by the user-interface code page.
const char16_t* PreviewFontFace(int codePage);
