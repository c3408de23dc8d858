// The update check's decisions, kept apart from the network and the registry so they can be tested.
#include "online/UpdateRules.h"

#include "online/Md5.h"
#include "online/QueryText.h"
#include "platform/System.h"

#include <vector>

// Turns service replies, version texts, addresses and names into the decisions and request texts
// of the update check. The functions share no state, and bad or missing input gives an empty text,
// false or a fixed fallback instead of an error. The three ping builders pass the partner both as
// it stands and through MakeVerificationValue, so the two values in a request must come from the
// same partner.
CString ParseTaggedValue(const CString& reply, const CString& name) {
    if (name.IsEmpty())
        return CString();
    const int at = reply.Find(name);
    if (at < 0)
        return CString();
    const int open = at + name.GetLength() + 1;
    if (open + 2 > reply.GetLength() || reply[open] != u'<' || reply[open + 1] != u'#')
        return CString();
    const int close = reply.Find(u"#>", open + 2);
    if (close < 0)
        return CString();
    return reply.Mid(open + 2, close - open - 2);
}

namespace {

/// The dotted numbers of a version; false when it is not one (a part that is empty, not all
/// digits or longer than 9 digits).
bool SplitVersion(CString text, std::vector<uint32_t>* parts) {
    // A "." is assumed one position past the end, so the last part is stored by the same branch as
    // the others. "4.0.12" gives 4, 0, 12; "4..1" and "4.0." fail because a part ends with no
    // digits.
    text.Trim();
    if (text.IsEmpty())
        return false;
    parts->clear();
    uint32_t value = 0;
    int digits = 0;
    for (int i = 0; i <= text.GetLength(); ++i) {
        const char16_t c = i < text.GetLength() ? text[i] : u'.';
        if (c == u'.') {
            if (digits == 0)
                return false;
            parts->push_back(value);
            value = 0;
            // The limit of 9 digits keeps a part at 999999999 or less, so the multiplication
            // cannot overflow 32 bits.
            digits = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 9) {
            value = value * 10 + static_cast<uint32_t>(c - u'0');
            ++digits;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// The first differing part decides: "4.1" beats "4.0.9" because 1 > 0 at the second part. "4.0"
// and "4.0.0" are equal, since the missing part reads as 0, and neither is newer.
bool IsNewerVersion(const CString& a, const CString& b) {
    std::vector<uint32_t> x, y;
    if (!SplitVersion(a, &x))
        return false;
    if (!SplitVersion(b, &y))
        return true;
    const size_t n = x.size() > y.size() ? x.size() : y.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p > q;
    }
    return false;
}

// Year 2031, month 3, day 7 gives 20310000 + 300 + 7 = 20310307.
uint32_t MakeDayStamp(const tagLocalTime& time) {
    return static_cast<uint32_t>(time.year) * 10000 + static_cast<uint32_t>(time.month) * 100 +
           static_cast<uint32_t>(time.day);
}

// Tests for a different day, not a later one, so a clock that was set back cannot block the check
// until the stored day comes round again.
bool IsDailyCheckDue(uint32_t storedStamp, uint32_t todayStamp) { return storedStamp != todayStamp; }

// "C:\dl\setup_abc_1.exe" becomes "setup_abc_1.exe", then "setup_abc_1", then "abc_1": only the
// first underscore splits, and later ones stay in the partner.
CString PartnerFromInstallerName(const CString& installerName) {
    CString name = installerName;
    const int slash = [&] {
        const int a = name.ReverseFind(u'\\'), b = name.ReverseFind(u'/');
        return a > b ? a : b;
    }();
    name = name.Mid(slash + 1);
    const int dot = name.ReverseFind(u'.');
    if (dot >= 0)
        name = name.Left(dot);
    const int underscore = name.Find(u'_');
    return underscore < 0 ? CString() : name.Mid(underscore + 1);
}

CString ChoosePartner(const CString& stored, const CString& oemPartnerId, bool* store) {
    *store = false;
    // An empty identifier never replaces a stored partner, and an equal one causes no write.
    if (!oemPartnerId.IsEmpty() && oemPartnerId != stored) {
        *store = true;
        return oemPartnerId;
    }
    return stored;
}

CString MakeVerificationValue(const CString& partner) {
    const std::string digest = Md5HexString(WideToAnsi(CString(kProductWord) + partner));
    return CString::FromUtf8(digest);
}

// Line feeds go first so that one before "version=" does not hide it: "\nversion=1.2\r\n" becomes
// "version=1.2\r", and the trim then removes the carriage return.
CString ParsePatchVersion(const CString& reply) {
    CString text = reply;
    text.Replace(u"\n", u"");
    text.Replace(u"\t", u"");
    if (!text.StartsWith(u"version="))
        return CString();
    CString version = text.Mid(8);
    version.TrimRight();
    return version;
}

CString MakeSetupFileName(const CString& url) {
    static const char16_t kFallback[] = u"downloadinstall.exe";
    int end = url.GetLength();
    // The earlier of the two marks wins, and the cut comes before the search for "/", so a slash
    // inside a query is not taken for a path: "/files/setup.exe?from=/x" gives "setup.exe".
    for (char16_t stop : {u'?', u'#'}) {
        const int at = url.Find(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const CString path = url.Left(end);
    const int slash = path.ReverseFind(u'/');
    if (slash < 0)
        return kFallback;
    const CString name = path.Mid(slash + 1);
    if (name.GetLength() < 5 || name.GetLength() > 64 || name[0] == u'.' ||
        name.Right(4).CompareNoCase(u".exe") != 0)
        return kFallback;
    // Only these characters pass, which keeps separators, colons and percent signs out of a name
    // that callers join to a folder.
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_';
        if (!plain)
            return kFallback;
    }
    if (name.Find(u"..") >= 0)
        return kFallback;
    return name;
}

CString MakeInstallPingUrl(const CString& base, const tagPingValues& values) {
    return CQueryBuilder(base + u"/install.php")
        .Add(u"p", kProductWord)
        .Add(u"ver", values.version)
        .Add(u"partner", values.partner)
        .Add(u"os", values.windowsName)
        .Add(u"v", MakeVerificationValue(values.partner))
        .Add(u"hd", values.machineUid)
        .Text();
}

CString MakeOnlinePingUrl(const CString& base, const tagPingValues& values) {
    return CQueryBuilder(base + u"/online.php")
        .Add(u"p", kProductWord)
        .Add(u"ver", values.version)
        .Add(u"partner", values.partner)
        .Add(u"v", MakeVerificationValue(values.partner))
        .Add(u"hp", 0)
        .Add(u"load", 0)
        .Text();
}

CString MakeUpdateSuccessPingUrl(const CString& base, const tagPingValues& values, const CString& newVersion) {
    return CQueryBuilder(base + u"/update.php")
        .Add(u"p", kProductWord)
        .Add(u"ver", newVersion)
        .Add(u"partner", values.partner)
        .Add(u"v", MakeVerificationValue(values.partner))
        .Add(u"hd", values.machineUid)
        .Text();
}

CString MakeFeedbackUrl(const CString& base, const CString& message, const CString& contact) {
    CString content = PercentEncode(message), phone = PercentEncode(contact);
    // The bounds apply to the encoded text, where one character can take several. An overlong text
    // is dropped whole, since a cut could split a percent escape.
    if (content.GetLength() > 20480)
        content.Empty();
    if (phone.GetLength() > 1024)
        phone.Empty();
    // Already encoded: appended as they stand.
    return base + u"/add.do?content=" + content + u"&phone=" + phone + u"&product=recover";
}

CString MakeReleaseNotesText(const CString& information) {
    CString out;
    // The limit counts characters read, not kept: 8000 characters with 10 dropped controls give
    // 7990.
    const int n = information.GetLength() < kMaxReleaseNotesLength ? information.GetLength() : kMaxReleaseNotesLength;
    for (int i = 0; i < n; ++i) {
        const char16_t c = information[i];
        if (c >= 0x20 || c == u'\r' || c == u'\n' || c == u'\t')
            out += c;
    }
    return out;
}
