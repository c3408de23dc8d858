// The short texts of the format plug-ins, each made from a bounded head of the file.
#include "plugins/PreviewText.h"

#include "plugins/ByteOrder.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

/// The most archive entries a text names; the rest are counted.
constexpr size_t kNamedEntries = 12;

std::string Number(uint64_t v) { return std::to_string(v); }

/// Printable text of a stored name: control bytes become spaces, so the text stays one line.
std::string Printable(CByteSpan bytes) {
    std::string s;
    for (size_t i = 0; i < bytes.Size(); ++i) {
        const uint8_t c = bytes.Data()[i];
        if (c == 0)
            break;
        s.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

void AppendNames(const std::vector<std::string>& names, uint64_t total, std::string* text) {
    for (size_t i = 0; i < names.size(); ++i)
        *text += "\n" + names[i];
    if (total > names.size())
        *text += "\n... (" + Number(total - names.size()) + " more)";
}

// ZIP: the local file headers one after the other (signature "PK\3\4"; the name's length at 26 and
// the extra field's at 28, the compressed size at 18). An entry whose sizes follow its data (flag
// bit 3) ends the walk: where the next header starts is not known from the head.
bool DescribeZip(CByteSpan head, CByteSpan tail, std::string* text) {
    static const uint8_t kLocal[4] = {'P', 'K', 3, 4};
    std::vector<std::string> names;
    size_t at = 0;
    uint64_t count = 0;
    bool more = false;
    while (head.Equals(at, kLocal, 4)) {
        uint16_t flags = 0, nameLength = 0, extraLength = 0;
        uint32_t compressed = 0;
        if (!head.U16(at + 6, &flags) || !head.U32(at + 18, &compressed) || !head.U16(at + 26, &nameLength) ||
            !head.U16(at + 28, &extraLength) || !head.Has(at + 30, nameLength))
            break;
        ++count;
        if (names.size() < kNamedEntries)
            names.push_back(Printable(head.Sub(at + 30, nameLength)));
        const uint64_t next = uint64_t{at} + 30 + nameLength + extraLength + compressed;
        if ((flags & 8) != 0 || compressed == 0xFFFFFFFFu || next > head.Size()) {
            more = next > head.Size() || (flags & 8) != 0;
            break;
        }
        at = static_cast<size_t>(next);
    }
    if (count == 0)
        return false;
    // The end of central directory record ("PK\5\6", the entry total at 10) in the file's last
    // bytes gives the true count when the walk could not reach every entry.
    static const uint8_t kEnd[4] = {'P', 'K', 5, 6};
    for (size_t at = tail.Size() >= 22 ? tail.Size() - 22 : tail.Size(); more && at < tail.Size(); --at) {
        uint16_t total = 0;
        if (tail.Equals(at, kEnd, 4) && tail.U16(at + 10, &total) && total >= count) {
            count = total;
            more = false;
        }
        if (at == 0)
            break;
    }
    *text = "ZIP archive: " + Number(count) + (more ? "+" : "") + (count == 1 && !more ? " entry" : " entries");
    AppendNames(names, count, text);
    return true;
}

// PDF: the version of the header line "%PDF-1.x" and a literal /Title string when the head holds one.
bool DescribePdf(CByteSpan head, CByteSpan, std::string* text) {
    if (!head.Equals(0, "%PDF-", 5))
        return false;
    std::string version;
    for (size_t i = 5; i < head.Size() && i < 16; ++i) {
        const char c = static_cast<char>(head.Data()[i]);
        if ((c < '0' || c > '9') && c != '.')
            break;
        version.push_back(c);
    }
    if (version.empty())
        return false;
    *text = "PDF document, version " + version;
    static const char kTitle[] = "/Title";
    const size_t title = FindInSpan(head, 0, CByteSpan(kTitle, sizeof(kTitle) - 1));
    size_t at = title + sizeof(kTitle) - 1;
    while (at < head.Size() && (head.Data()[at] == ' ' || head.Data()[at] == '\r' || head.Data()[at] == '\n'))
        ++at;
    if (title < head.Size() && at < head.Size() && head.Data()[at] == '(') {
        std::string value;
        int depth = 0;
        for (size_t i = at + 1; i < head.Size() && value.size() < 200; ++i) {
            const char c = static_cast<char>(head.Data()[i]);
            if (c == '\\' && i + 1 < head.Size()) {
                value.push_back(static_cast<char>(head.Data()[++i]));
                continue;
            }
            if (c == '(')
                ++depth;
            if (c == ')' && depth-- == 0)
                break;
            value.push_back(c);
        }
        const std::string shown = Printable(CByteSpan(value.data(), value.size()));
        if (!shown.empty())
            *text += "\nTitle: " + shown;
    }
    return true;
}

// gzip: the method must be deflate (8 at byte 2); with the flag FNAME (8) the original name follows
// the fixed 10-byte header and the optional extra field (flag FEXTRA, 4, its length at 10).
bool DescribeGzip(CByteSpan head, CByteSpan, std::string* text) {
    uint8_t method = 0, flags = 0;
    if (!head.U8(2, &method) || !head.U8(3, &flags) || method != 8 || (flags & 0xE0) != 0)
        return false;
    *text = "gzip archive";
    size_t at = 10;
    if (flags & 4) {
        uint16_t extra = 0;
        if (!head.U16(10, &extra))
            return true;
        at = 12 + size_t{extra};
    }
    if ((flags & 8) && at < head.Size()) {
        const std::string name = Printable(head.From(at));
        if (!name.empty())
            *text += "\n" + name;
    }
    return true;
}

// 7z: the format version at 6 and 7, the next header's size at 20.
bool DescribeSevenZip(CByteSpan head, CByteSpan, std::string* text) {
    uint8_t major = 0, minor = 0;
    if (!head.U8(6, &major) || !head.U8(7, &minor))
        return false;
    *text = "7-Zip archive, format " + Number(major) + "." + Number(minor);
    return true;
}

// CAB: the cabinet's size at 8, its folder and file counts at 26 and 28, the first CFFILE entry at
// coffFiles (16); each entry is 16 bytes and a NUL-terminated name.
bool DescribeCab(CByteSpan head, CByteSpan, std::string* text) {
    uint32_t size = 0, firstFile = 0;
    uint16_t files = 0;
    if (!head.U32(8, &size) || !head.U32(16, &firstFile) || !head.U16(28, &files))
        return false;
    *text = "Cabinet: " + Number(files) + (files == 1 ? " file" : " files") + ", " + Number(size) + " bytes";
    std::vector<std::string> names;
    size_t at = firstFile;
    for (uint16_t i = 0; i < files && names.size() < kNamedEntries && head.Has(at, 17); ++i) {
        const CByteSpan rest = head.From(at + 16);
        const size_t end = FindInSpan(rest, 0, CByteSpan("", 1));
        if (end >= rest.Size())
            break;
        names.push_back(Printable(rest.Sub(0, end)));
        at += 16 + end + 1;
    }
    AppendNames(names, files, text);
    return true;
}

// ISO 9660: the primary volume descriptor 0x8000 bytes into the image: type 1 and "CD001", the
// volume identifier (32 bytes at 40), the volume's size in blocks (u32 LE at 80) and the block size
// (u16 LE at 128).
bool DescribeIso(CByteSpan head, CByteSpan, std::string* text) {
    const CByteSpan pvd = head.From(0x8000);
    uint32_t blocks = 0;
    uint16_t blockSize = 0;
    if (!pvd.Equals(0, "\x01" "CD001", 6) || !pvd.U32(80, &blocks) || !pvd.U16(128, &blockSize))
        return false;
    *text = "ISO 9660 image";
    const std::string label = Printable(pvd.Sub(40, 32));
    if (!label.empty())
        *text += " \"" + label + "\"";
    *text += ", " + Number(uint64_t{blocks} * blockSize) + " bytes";
    return true;
}

// SQLite: the page size (u16 BE at 16, 1 meaning 65536) and the database's size in pages (u32 BE at 28).
bool DescribeSqlite(CByteSpan head, CByteSpan, std::string* text) {
    uint16_t pageSize = 0;
    uint32_t pages = 0;
    if (!ReadU16BE(head, 16, &pageSize) || !ReadU32BE(head, 28, &pages))
        return false;
    const uint32_t bytes = pageSize == 1 ? 65536u : pageSize;
    *text = "SQLite database: " + Number(pages) + " pages of " + Number(bytes) + " bytes";
    return true;
}

// PE: the "PE\0\0" header at e_lfanew (u32 at 0x3C), the machine (u16 after it) and the
// characteristics (u16 at 22 of the header; 0x2000 marks a DLL).
bool DescribePe(CByteSpan head, CByteSpan, std::string* text) {
    uint32_t pe = 0;
    uint16_t machine = 0, characteristics = 0;
    if (!head.U32(0x3C, &pe) || !head.Equals(pe, "PE\0\0", 4) || !head.U16(size_t{pe} + 4, &machine) ||
        !head.U16(size_t{pe} + 22, &characteristics))
        return false;
    *text = (characteristics & 0x2000) ? "Windows library" : "Windows program";
    if (machine == 0x14C)
        *text += " (x86)";
    else if (machine == 0x8664)
        *text += " (x64)";
    else if (machine == 0xAA64)
        *text += " (ARM64)";
    return true;
}

// RIFF: the form type at 8; a WAVE's "fmt " chunk, when it comes first, gives the channels (u16 at
// 22), the sample rate (u32 at 24) and the bits per sample (u16 at 34).
bool DescribeRiff(CByteSpan head, CByteSpan, std::string* text) {
    if (!head.Equals(0, "RIFF", 4) || !head.Has(8, 4))
        return false;
    if (head.Equals(8, "WAVE", 4)) {
        uint16_t channels = 0, bits = 0;
        uint32_t rate = 0;
        *text = "WAVE sound";
        if (head.Equals(12, "fmt ", 4) && head.U16(22, &channels) && head.U32(24, &rate) && head.U16(34, &bits))
            *text += ": " + Number(rate) + " Hz, " + Number(bits) + "-bit, " +
                     (channels == 1 ? std::string("mono") : channels == 2 ? std::string("stereo")
                                                                          : Number(channels) + " channels");
        return true;
    }
    if (head.Equals(8, "WEBP", 4))
        *text = "WebP picture";
    else if (head.Equals(8, "AVI ", 4))
        *text = "AVI video";
    else
        *text = "RIFF file (" + Printable(head.Sub(8, 4)) + ")";
    return true;
}

// Compound files (Office 97-2003): the major version at 26 gives the sector size (3: 512, 4: 4096).
bool DescribeOffice(CByteSpan head, CByteSpan, std::string* text) {
    uint16_t major = 0;
    if (!head.U16(26, &major) || (major != 3 && major != 4))
        return false;
    *text = "Office document (compound file, version " + Number(major) + ")";
    return true;
}


/// The most decoded bytes of a document's body that its first lines are taken from.
constexpr size_t kDocumentBodyBytes = 16 * 1024;

/// The text of the start of an XML body: the characters between tags, a line break where a
/// paragraph (or a line break element) ends, the five predefined entities decoded.
std::string TextOfXml(const std::string& xml, const char* paragraphEnd, const char* lineBreak) {
    std::string text;
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] == '<') {
            const size_t close = xml.find('>', i);
            if (close == std::string::npos)
                break;
            const std::string tag = xml.substr(i + 1, close - i - 1);
            const size_t name = tag.find_first_of(" /", 1);
            const std::string element = tag.substr(0, name == std::string::npos ? tag.size() : name);
            if (tag == paragraphEnd || element == lineBreak)
                text += '\n';
            i = close + 1;
            continue;
        }
        if (xml[i] == '&') {
            static const struct {
                const char* m_Name;
                char m_Char;
            } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& e : kEntities) {
                if (xml.compare(i, std::strlen(e.m_Name), e.m_Name) == 0) {
                    text += e.m_Char;
                    i += std::strlen(e.m_Name);
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
        }
        const char c = xml[i++];
        text += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    // Empty lines (paragraphs without text) are dropped.
    std::string lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const size_t first = line.find_first_not_of(' ');
        line.erase(0, first == std::string::npos ? line.size() : first);
        if (!line.empty())
            lines += (lines.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return lines;
}

/// The first decoded bytes of a stored (0) or deflated (8) ZIP entry's data.
bool EntryStart(CByteSpan data, uint16_t method, std::string* out) {
    if (method == 0) {
        out->assign(reinterpret_cast<const char*>(data.Data()), data.Size() < kDocumentBodyBytes ? data.Size() : kDocumentBodyBytes);
        return true;
    }
    if (method != 8)
        return false;
    std::string decoded(kDocumentBodyBytes, '\0');
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data.Data());
    z.avail_in = static_cast<uInt>(data.Size());
    z.next_out = reinterpret_cast<Bytef*>(&decoded[0]);
    z.avail_out = static_cast<uInt>(decoded.size());
    const int status = inflate(&z, Z_SYNC_FLUSH);
    const size_t made = decoded.size() - z.avail_out;
    inflateEnd(&z);
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || made == 0)
        return false;
    decoded.resize(made);
    out->swap(decoded);
    return true;
}

/// The first lines of a word-processing package (a .docx's "word/document.xml", an .odt's
/// "content.xml"), found through the central directory that the end record (in tail) points to.
/// Each central header ("PK\1\2") holds the method at 10, the compressed size at 20, the name's,
/// extra field's and comment's lengths at 28, 30, 32, the local header's offset at 42 and the name
/// at 46; a local header ("PK\3\4") has its name's and extra field's lengths at 26 and 28.
bool DocumentLines(IByteSource& source, CByteSpan tail, std::string* text) {
    static const uint8_t kEnd[4] = {'P', 'K', 5, 6};
    static const uint8_t kCentral[4] = {'P', 'K', 1, 2};
    static const uint8_t kLocal[4] = {'P', 'K', 3, 4};
    uint32_t directoryBytes = 0, directoryAt = 0;
    bool found = false;
    for (size_t at = tail.Size() >= 22 ? tail.Size() - 22 : 0; tail.Size() >= 22; --at) {
        if (tail.Equals(at, kEnd, 4) && tail.U32(at + 12, &directoryBytes) && tail.U32(at + 16, &directoryAt)) {
            found = true;
            break;
        }
        if (at == 0)
            break;
    }
    if (!found || directoryBytes == 0)
        return false;
    CByteSpan directory;
    if (!source.Read(directoryAt, directoryBytes, &directory))
        return false;
    const std::vector<uint8_t> central(directory.Data(), directory.Data() + directory.Size());
    const CByteSpan cd(central.data(), central.size());
    static const struct {
        const char* m_Name;
        const char* m_ParagraphEnd;
        const char* m_LineBreak;
    } kBodies[] = {{"word/document.xml", "/w:p", "w:br"}, {"content.xml", "/text:p", "text:line-break"}};
    size_t at = 0;
    while (cd.Equals(at, kCentral, 4)) {
        uint16_t method = 0, nameLength = 0, extraLength = 0, commentLength = 0;
        uint32_t compressed = 0, local = 0;
        if (!cd.U16(at + 10, &method) || !cd.U32(at + 20, &compressed) || !cd.U16(at + 28, &nameLength) ||
            !cd.U16(at + 30, &extraLength) || !cd.U16(at + 32, &commentLength) || !cd.U32(at + 42, &local) ||
            !cd.Has(at + 46, nameLength))
            return false;
        const std::string name(reinterpret_cast<const char*>(cd.Data() + at + 46), nameLength);
        for (const auto& body : kBodies) {
            if (name != body.m_Name)
                continue;
            CByteSpan header;
            uint16_t localName = 0, localExtra = 0;
            if (!source.Read(local, 30, &header) || !header.Equals(0, kLocal, 4) || !header.U16(26, &localName) ||
                !header.U16(28, &localExtra))
                return false;
            const uint64_t dataAt = uint64_t{local} + 30 + localName + localExtra;
            const size_t want = compressed < 256 * 1024 ? compressed : 256 * 1024;
            CByteSpan data;
            std::string xml;
            if (!source.Read(dataAt, want, &data) || !EntryStart(data, method, &xml))
                return false;
            const std::string lines = TextOfXml(xml, body.m_ParagraphEnd, body.m_LineBreak);
            if (lines.empty())
                return false;
            *text = lines;
            return true;
        }
        at += 46 + size_t{nameLength} + extraLength + commentLength;
    }
    return false;
}

struct tagTextEntry {
    const char* m_Library;
    bool (*m_Describe)(CByteSpan head, CByteSpan tail, std::string* text);
    size_t m_SignatureAt; ///< where the format's signature lies in the file
};

const tagTextEntry kTexts[] = {
    {"zip", DescribeZip, 0},       {"pdf", DescribePdf, 0},       {"gzip", DescribeGzip, 0},
    {"7z", DescribeSevenZip, 0},   {"cab", DescribeCab, 0},       {"iso", DescribeIso, 0x8000},
    {"sqlite", DescribeSqlite, 0}, {"pe", DescribePe, 0},         {"riff", DescribeRiff, 0},
    {"office", DescribeOffice, 0},
};

const tagTextEntry* TextOf(const tagFormatPlugin& format) {
    for (const tagTextEntry& e : kTexts)
        if (format.m_Library && std::strcmp(format.m_Library, e.m_Library) == 0)
            return &e;
    return nullptr;
}

/// Length of the longest prefix of at most limit bytes that ends on a UTF-8 character boundary.
size_t Utf8Cut(const std::string& s, size_t limit) {
    if (s.size() <= limit)
        return s.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<uint8_t>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

bool HasPreviewText(const tagFormatPlugin& format) { return TextOf(format) != nullptr; }

bool DescribeFile(const tagFormatPlugin& format, IByteSource& source, std::string* text) {
    const tagTextEntry* entry = TextOf(format);
    if (!entry)
        return false;
    CByteSpan head;
    if (!source.Read(0, kPreviewTextHeadBytes, &head))
        return false;
    const CByteSpan at = head.From(entry->m_SignatureAt);
    if (at.Size() < format.m_SignatureLength ||
        !MatchesHead(format, at.Sub(0, at.Size() < kPluginHeadBytes ? at.Size() : kPluginHeadBytes)))
        return false;
    // An archive's last bytes are read only when the head does not reach them; the head's span is kept in a
    // copy because the next read may reuse its memory.
    std::vector<uint8_t> headCopy(head.Data(), head.Data() + head.Size());
    head = CByteSpan(headCopy.data(), headCopy.size());
    CByteSpan tail;
    if (entry->m_Describe == DescribeZip && source.Size() > head.Size()) {
        const uint64_t tailBytes = 0x10000 + 22; // the longest comment after the record, and the record
        const uint64_t from = source.Size() - (source.Size() - head.Size() < tailBytes ? source.Size() - head.Size() : tailBytes);
        if (!source.Read(from, static_cast<size_t>(source.Size() - from), &tail))
            tail = CByteSpan();
    } else {
        tail = head;
    }
    std::string made;
    if (!entry->m_Describe(head, tail, &made) || made.empty())
        return false;
    // A word-processing package shows its first lines rather than its list of parts.
    std::string lines;
    if (entry->m_Describe == DescribeZip && DocumentLines(source, tail, &lines))
        made = lines;
    *text = made;
    return true;
}

int CopyPreviewText(const std::string& text, char* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    const size_t length = Utf8Cut(text, static_cast<size_t>(capacity) - 1);
    if (length)
        std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length ? 1 : 0;
}
