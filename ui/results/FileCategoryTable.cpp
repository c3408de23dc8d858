// CFileCategoryTable: the lists of the six file categories.
#include "ui/results/FileCategoryTable.h"

#include "app/LangTextCache.h"

// Sorts a file extension into one of six numbered categories and gives each category's text in the
// user's language. The constructor runs Init, which copies the five literal tables below into the
// lists and builds from them the map that GetCategory searches. The object may stand above those
// tables because they are arrays of literal pointers, initialised as constants before any
// constructor runs. Category texts are read from g_LangTextCache at the time of the call, so
// building the table does not depend on that cache.
const CFileCategoryTable g_FileCategories;

namespace {

// The lists as they are filled; an extension may stand twice in a list and a few stand in two lists:
// the first list that holds an extension decides its category.
const char16_t* const kPictures[] = {
    u"png",  u"jpg",  u"jpeg", u"jpe", u"bmp",  u"dib",      u"ico",  u"gif",  u"cmmm", u"tif",  u"tiff", u"nef",
    u"cr2",  u"dng",  u"pef",  u"mdi", u"max1", u"max",      u"pcx",  u"psp",  u"pspimage", u"hdr", u"crw", u"raf",
    u"mrw",  u"psd",  u"wmf",  u"emf", u"itc2", u"cpt",      u"cdr",  u"cmx",  u"cvg",  u"drw",  u"fh3",  u"fh9",
    u"fh8",  u"fh7",  u"fh5",  u"skp", u"dwg",  u"eps",      u"ai",   u"webm", u"arw",  u"wpg1", u"wpg",  u"xcf",
    u"jp2",  u"xara", u"xar",  u"cin", u"dpx",  u"drw1",     u"drw",  u"fh10", u"fh11", u"psb",  u"webp", u"info",
    u"bct",  u"cpt",  u"abr",  u"ani", u"dcd",  u"dgn",      u"dxf",  u"exb",  u"gjd",  u"gsp",  u"icc",  u"jnb",
    u"max",  u"mb",   u"oci",  u"orf", u"pcb",  u"pzf",      u"qcd",  u"qpt",  u"qxp",  u"raw",  u"sdr",  u"sdt",
    u"sr2",  u"tcw",  u"tpf",  u"vfb", u"x3f",  u"wdp",      u"rw2"};
// Entries here and in the other lists must be lower case and without a dot, since GetCategory
// lower-cases only the text it looks up.
const char16_t* const kAudio[] = {u"mp3", u"wav", u"ogg", u"ogv", u"ogm", u"oga", u"ogx", u"au",
                                  u"cda", u"m4a", u"m4r", u"m4p", u"mid", u"ra",  u"mmf", u"mpa",
                                  u"ram", u"s48", u"ulaw", u"snd", u"wma", u"awb", u"amr", u"auf"};
const char16_t* const kDocuments[] = {
    u"doc",  u"rtf",  u"docx", u"ole2", u"dot",  u"xls",  u"xlsx", u"txt",  u"dot",  u"ppt",  u"xla",  u"ppa",
    u"pps",  u"pot",  u"sdww", u"vsd",  u"msg",  u"pptx", u"mdb",  u"mda",  u"mde",  u"mdt",  u"fdb",  u"psa",
    u"accdb", u"accde", u"mny", u"fp5", u"fp3",  u"fp7",  u"kwd",  u"rtd",  u"wps",  u"dps",  u"et",   u"wpd",
    u"wp",   u"wp5",  u"wp6",  u"wpp",  u"wri",  u"one",  u"sxw",  u"sxg",  u"sxc",  u"stc",  u"sxm",  u"sxi",
    u"sxd",  u"std",  u"ott",  u"odt",  u"ots",  u"ods",  u"odb",  u"odg",  u"odf",  u"odp",  u"wb2",  u"ps",
    u"eps",  u"ai",   u"pdf",  u"fm",   u"qdf",  u"qsd",  u"qbb",  u"lwp",  u"123",  u"wk3",  u"wk4",  u"wk5",
    u"wk1",  u"nsf",  u"ntf",  u"mpx",  u"rft",  u"dds",  u"bwt",  u"cwk",  u"djvu", u"pwi",  u"tmd",  u"tmv",
    u"wks1", u"wks",  u"xps",  u"wpd",  u"chm",  u"hlp",  u"mpp",  u"p65",  u"rpt",  u"shw",  u"vsd",  u"pub",
    u"qpw",  u"xlt",  u"xml",  u"css",  u"c",    u"cpp",  u"h",    u"hpp"};
const char16_t* const kVideo[] = {u"mp4", u"avi", u"4xm", u"wmv", u"asf",  u"dvr-ms", u"wtv", u"wpl", u"rm",  u"rmvb",
                                  u"rv",  u"mpg", u"mpeg", u"mov", u"3gp", u"3ga",    u"3g2", u"m4v", u"m4b", u"mts",
                                  u"mkv", u"mka", u"flv", u"f4v", u"dcr",  u"cda",    u"webm", u"wrf", u"swi", u"vob",
                                  u"mxf", u"mts", u"dv",  u"dif", u"dat",  u"mxf",    u"mxf"};
// An entry shared with an earlier list has no effect on lookups: "fdb" also stands in kDocuments,
// so GetCategory gives 3 for it, not 5.
const char16_t* const kEmail[] = {u"eml", u"mht", u"mbox", u"mbs", u"pfc", u"org", u"pst", u"ost",
                                  u"fdb", u"pab", u"nk2",  u"edb", u"dbx", u"emlx", u"olk", u"wab",
                                  u"vcf", u"vcs", u"ics",  u"mbx", u"vem", u"oad"};

// N is deduced from the array itself, so a table can grow or shrink without a separate length to
// keep in step.
template <size_t N> void Fill(std::vector<CString>* list, const char16_t* const (&entries)[N]) {
    list->clear();
    list->reserve(N);
    for (const char16_t* entry : entries)
        list->emplace_back(entry);
}

} // namespace

// Index and category differ by one: m_Lists[0] holds category 1. The order of the lists is also
// their precedence, so swapping two of them changes the category of shared extensions. Lists and
// map are cleared first, which lets Init run again.
void CFileCategoryTable::Init() {
    Fill(&m_Lists[0], kPictures);
    Fill(&m_Lists[1], kAudio);
    Fill(&m_Lists[2], kDocuments);
    Fill(&m_Lists[3], kVideo);
    Fill(&m_Lists[4], kEmail);
    m_FirstCategory.clear();
    for (int32_t category = kCategoryPicture; category <= kCategoryEmail; ++category)
        for (const CString& ext : m_Lists[category - 1])
            m_FirstCategory.emplace(ext.Str(), category); // keeps the first list's entry
}

// An extension in none of the lists, such as the "unknow" of a name without a dot, ends as
// kCategoryOther. A leading dot is not removed, so ".png" would also give 6.
int32_t CFileCategoryTable::GetCategory(const CString& extension) const {
    CString lower = extension;
    lower.MakeLower();
    const auto found = m_FirstCategory.find(lower.Str());
    return found == m_FirstCategory.end() ? kCategoryOther : found->second;
}

CString CFileCategoryTable::GetCategoryName(int32_t category) const {
    switch (category) {
    case kCategoryPicture:
        return g_LangTextCache.Picture;
    case kCategoryAudio:
        return g_LangTextCache.Audio;
    case kCategoryDocument:
        return g_LangTextCache.Document;
    case kCategoryVideo:
        return g_LangTextCache.Vedio;
    case kCategoryEmail:
        return g_LangTextCache.Email;
    default:
        return g_LangTextCache.Other;
    }
}

// The loop runs to 6, one past the filled lists, because "Other" has a text but no list.
bool CFileCategoryTable::IsCategoryName(const CString& text) const {
    for (int32_t category = kCategoryPicture; category <= kCategoryOther; ++category)
        if (text == GetCategoryName(category))
            return true;
    return false;
}
