// Reply matching and the storage parsers of the adb command shell.
#include "phone/AdbReply.h"

#include <cmath>

namespace {

// The interpreter's message when "cd" cannot find the folder, in the two languages it is met in.
const char16_t* const kPathNotFoundChinese = u"系统找不到指定的路径";
const char16_t* const kPathNotFoundEnglish = u"The system cannot find the path specified";

constexpr uint64_t kMaxSizeKiB = uint64_t(1) << 40; // 1 PiB: anything larger is not a phone's storage

bool Has(const CString& text, const char16_t* what) { return text.Find(CString(what)) >= 0; }

/// The text with every occurrence of the prompt taken out.
CString WithoutPrompt(const CString& reply, const CString& prompt) {
    // The prompt is empty until a folder change has set it, and then there is nothing to take out.
    if (prompt.IsEmpty())
        return reply;
    CString text = reply;
    text.Replace(prompt, CString());
    return text;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

/// Reads a decimal block count: digits only, at most kMaxSizeKiB.
bool ParseSize(const CString& text, uint64_t* size) {
    if (text.IsEmpty())
        return false;
    uint64_t v = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - u'0');
        // Testing after each digit keeps v at 2^40 or less before the next multiplication by ten,
        // so a long row of digits cannot overflow 64 bits.
        if (v > kMaxSizeKiB)
            return false;
    }
    *size = v;
    return true;
}

/// Reads a non-negative decimal number with an optional fraction ("12.5"), as single precision.
bool ParseDecimal(const CString& text, float* value) {
    if (text.IsEmpty() || text.GetLength() > 20)
        return false;
    // scale is also the parser's state: 0 before the point, 1 right after it, then 0.1, 0.01 and
    // so on. "12.5" gives 1, 12, then 12 + 5 * 0.1. A second point fails the digit test, and "."
    // alone fails for want of digits, while "5." and ".5" pass.
    double whole = 0, scale = 0;
    bool digits = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'.' && scale == 0) {
            scale = 1;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        digits = true;
        if (scale == 0) {
            whole = whole * 10 + (c - u'0');
        } else {
            scale /= 10;
            whole += (c - u'0') * scale;
        }
    }
    if (!digits || !std::isfinite(whole))
        return false;
    *value = static_cast<float>(whole);
    return true;
}

// The reference points into the list's vector, so it has to be used before the next Append, which
// may move the entries.
PhonePartitionEntry& EntryOfKind(PhonePartitionList* list, int32_t kind) {
    if (PhonePartitionEntry* e = list->FindKind(kind))
        return *e;
    PhonePartitionEntry entry;
    entry.m_Kind = kind;
    list->Append(entry);
    return *list->FindKind(kind);
}

/// One "mmcblkN" line of /proc/partitions: the last column before the name is its size in KiB.
void ParseBlockLine(const CString& text, const char16_t* name, int32_t kind, const char16_t* device,
                    PhonePartitionList* list, int* after) {
    // The CR behind the name makes it the end of its line, so "mmcblk0p1" is not taken for
    // "mmcblk0". When nothing is found, *after keeps its value and the next search begins at the
    // same place.
    const int at = text.Find(CString(name) + u'\r', *after);
    if (at < 0)
        return;
    *after = at + 1;
    CString line = text.Left(at);
    const int lf = line.ReverseFind(u'\n');
    if (lf < 0)
        return;
    // Keeps only the current line, then drops the blanks before the name and takes what follows
    // the last remaining blank. "179 0 7634944 mmcblk0" becomes "179 0 7634944" and gives 7634944
    // KiB.
    line = line.Mid(lf + 1);
    while (!line.IsEmpty() && IsBlank(line[line.GetLength() - 1]))
        line = line.Left(line.GetLength() - 1);
    int blank = -1;
    for (int i = line.GetLength() - 1; i >= 0; --i)
        if (IsBlank(line[i])) {
            blank = i;
            break;
        }
    if (blank < 0)
        return;
    uint64_t size = 0;
    if (!ParseSize(line.Mid(blank + 1), &size))
        return;
    PhonePartitionEntry entry;
    entry.m_Size = size;
    entry.m_DevicePath = device;
    entry.m_Kind = kind;
    list->Append(entry);
}

// The device is the text between the "0 0" that ends the preceding mount line and the first "
// /data". From "... 0 0", CR LF, "/dev/block/mmcblk0p25 /data" the cuts at CR and LF leave
// "/dev/block/mmcblk0p25". Without an earlier "0 0" the reply is refused.
bool ParseMounts(const CString& text, PhonePartitionList* list) {
    const int data = text.Find(CString(u" /data"));
    if (data < 0)
        return false;
    const CString before = text.Left(data);
    const int end = FindNthText(before, CString(u"0 0"), -1);
    if (end < 0)
        return false;
    CString device = before.Mid(end + 3);
    const int cr = device.ReverseFind(u'\r');
    if (cr >= 0)
        device = device.Mid(cr + 1);
    const int lf = device.ReverseFind(u'\n');
    if (lf >= 0)
        device = device.Mid(lf + 1);
    // The path is typed back into the phone's shell later: only a plain block device will do.
    if (!IsSafeDevicePath(device))
        return false;
    // ParseDiskFree fills the size of this same kind 2 entry. Whichever runs first creates it, and
    // the other keeps the field already set.
    EntryOfKind(list, 2).m_DevicePath = device;
    return true;
}

bool ParseDiskFree(const CString& text, PhonePartitionList* list) {
    const int data = text.Find(CString(u"/data"));
    if (data < 0)
        return false;
    // Stops at the next slash so that a following file system's figures are not read as those of
    // /data.
    CString rest = text.Mid(data + 5, 260);
    const int slash = rest.Find(u'/');
    if (slash >= 0)
        rest = rest.Left(slash);
    double factor = 0;
    int unit = rest.Find(u'G');
    if (unit >= 0) {
        factor = 1048576;
    } else if ((unit = rest.Find(u'M')) >= 0) {
        factor = 1024;
    } else {
        return false;
    }
    CString number = rest.Left(unit);
    // Cuts the text to the figure standing directly before the unit letter, so the blanks between
    // the columns do not reach ParseDecimal.
    for (int i = number.GetLength() - 1; i >= 0; --i)
        if (IsBlank(number[i])) {
            number = number.Mid(i + 1);
            break;
        }
    float value = 0;
    if (!ParseDecimal(number, &value))
        return false;
    // "12.5G" gives 12.5 * 1048576 = 13107200 KiB. The negated comparison below also turns away
    // NaN, and the upper bound keeps the cast to an integer in range.
    const double kib = static_cast<double>(value) * factor;
    if (!(kib >= 0) || kib > static_cast<double>(kMaxSizeKiB))
        return false;
    EntryOfKind(list, 2).m_Size = static_cast<uint64_t>(kib);
    return true;
}

} // namespace

// CAdbShell::SendCommand refuses these states while no phone shell runs. ReplyPhoneShell is not
// among them, because its success is what marks that shell as running.
bool IsPhoneSideState(int32_t state) {
    return state == ReplyCopyToCard || state == ReplyLeaveShell || state == ReplyRoot || state == ReplyLeaveRoot ||
           state == ReplyPhoneListen || state == ReplyTransferEnd;
}

// Returns the first entry of the kind; ParseBlockLine appends without looking for an older one.
// The pointer leads into the vector and does not outlast an Append or Clear.
PhonePartitionEntry* PhonePartitionList::FindKind(int32_t kind) {
    for (PhonePartitionEntry& e : m_Entries)
        if (e.m_Kind == kind)
            return &e;
    return nullptr;
}

const PhonePartitionEntry* PhonePartitionList::FindKind(int32_t kind) const {
    for (const PhonePartitionEntry& e : m_Entries)
        if (e.m_Kind == kind)
            return &e;
    return nullptr;
}

// MatchReply searches the output for this text as a whole, so it has to equal what the interpreter
// prints, backslash and ">" included.
CString MakeShellPrompt(const CString& programFolder) { return programFolder + u"\\ADBshell>"; }

// Something has to follow "/dev/block/", and ".." is refused anywhere so that the path cannot
// climb out of that folder. Blanks and shell signs fail the character test, which keeps the path a
// single word when typed.
bool IsSafeDevicePath(const CString& path) {
    const CString head(u"/dev/block/");
    if (!path.StartsWith(head) || path.GetLength() == head.GetLength() || path.GetLength() > 200 ||
        path.Find(CString(u"..")) >= 0)
        return false;
    for (int i = head.GetLength(); i < path.GetLength(); ++i) {
        const char16_t c = path[i];
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'_' || c == u'/' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// Each search resumes one character after the last hit, so hits may overlap: "0 0 0" holds "0 0"
// at 0 and at 2. There n = 2 and n = -1 both give 2, and n = 3 gives -1.
int FindNthText(const CString& text, const CString& pattern, int n) {
    if (text.IsEmpty() || pattern.IsEmpty())
        return -1;
    if (n < 0) {
        int last = -1;
        for (int at = text.Find(pattern); at >= 0; at = text.Find(pattern, at + 1))
            last = at;
        return last;
    }
    int at = text.Find(pattern);
    for (int i = 1; i < n && at >= 0; ++i)
        at = text.Find(pattern, at + 1);
    return at;
}

// Judges all the text gathered so far, so the caller repeats the call with the longer reply as
// long as it gets kReplyWait. *errorText is written only on failure; the other results leave it as
// it was.
int MatchReply(int32_t state, const CString& reply, const CString& programFolder, CString* prompt,
               CString* errorText, PhonePartitionList* partitions) {
    // The new prompt has to be set before hasPrompt is worked out, since this state waits for
    // exactly that prompt.
    if (state == ReplyChangeFolder)
        *prompt = MakeShellPrompt(programFolder);
    const bool hasPrompt = !prompt->IsEmpty() && reply.Find(*prompt) >= 0;
    const CString phone = WithoutPrompt(reply, *prompt);
    auto fail = [&](const char16_t* text) {
        *errorText = text ? CString(text) : CString();
        return kReplyFailure;
    };
    switch (state) {
    case ReplyImmediate:
        return kReplySuccess;
    case ReplyChangeFolder:
        // After a failed "cd" the awaited prompt does not appear, so the message itself has to
        // decide, or the command would wait until its time-out.
        if (Has(phone, kPathNotFoundChinese) || Has(phone, kPathNotFoundEnglish))
            return fail(nullptr);
        return hasPrompt ? kReplySuccess : kReplyWait;
    case ReplyCopyToCard:
        if (Has(phone, u"#"))
            return kReplySuccess;
        for (const char16_t* e : {u"error:", u"Permission denied", u"No such file or directory"})
            if (Has(phone, e))
                return fail(e);
        return kReplyWait;
    case ReplyPull:
        // The prompt shows that the command has finished. Only then does a reply without one of
        // the error texts count as success.
        if (!hasPrompt)
            return kReplyWait;
        for (const char16_t* e : {u"error:", u"Permission denied", u"No such file or directory"})
            if (Has(phone, e))
                return fail(e);
        return kReplySuccess;
    case ReplyRemove:
    case ReplyStartServer:
    case ReplyKillServer:
    case ReplyLeaveShell:
    case ReplyUninstall:
    case ReplyForward:
    case ReplyReceive:
        // These commands are judged by the prompt's return alone; what they printed is not looked
        // at.
        return hasPrompt ? kReplySuccess : kReplyWait;
    case ReplyPhoneShell:
        // Either sign is taken as the phone shell's prompt, "$" for an ordinary user and "#" for
        // root.
        if (Has(phone, u"$") || Has(phone, u"#"))
            return kReplySuccess;
        if (!Has(phone, u"error:"))
            return kReplyWait;
        if (Has(phone, u"device not found"))
            return fail(u"device not found");
        if (Has(phone, u"device offline"))
            return fail(u"device offline");
        return fail(nullptr);
    case ReplyRoot:
        if (Has(phone, u"#"))
            return kReplySuccess;
        // A "$" means the shell still belongs to an ordinary user, so root refused and "su"
        // missing end with the same error text.
        if (Has(phone, u"$") || Has(phone, u"su: not found"))
            return fail(u"su: not found");
        return kReplyWait;
    case ReplyLeaveRoot:
        // The shell beneath the root one may itself show either sign, as ReplyPhoneShell accepts
        // both.
        return Has(phone, u"$") || Has(phone, u"#") ? kReplySuccess : kReplyWait;
    case ReplyBusybox:
        if (!hasPrompt)
            return kReplyWait;
        return Has(phone, u"BusyBox v") ? kReplySuccess : fail(u"busybox: not found");
    case ReplyInstall:
        if (!hasPrompt)
            return kReplyWait;
        if (Has(phone, u"Success"))
            return kReplySuccess;
        // With neither "Success" nor "Failure " there is no reason to name, so the error text
        // stays empty. The list below picks out the reasons that are passed on; others also fail
        // with an empty text.
        if (!Has(phone, u"Failure "))
            return fail(nullptr);
        for (const char16_t* e : {u"INSTALL_CANCELED_BY_USER", u"INSTALL_FAILED_ALREADY_EXISTS", u"can't find"})
            if (Has(phone, e))
                return fail(e);
        return fail(nullptr);
    case ReplyStartActivity:
        if (!hasPrompt)
            return kReplyWait;
        return Has(phone, u"does not exist.") ? fail(u"does not exist.") : kReplySuccess;
    case ReplyPhoneListen:
        // The listener sits silent until a connection comes, so the echo of the typed line is the
        // sign taken here. The shell's next prompt is left for ReplyTransferEnd.
        return Has(phone, u"busybox nc") ? kReplySuccess : kReplyWait;
    case ReplyTransferEnd:
        if (Has(phone, u"#"))
            return kReplySuccess;
        // The computer's prompt in place of "#" means the phone's shell is gone and the transfer
        // cannot be finished from it.
        return hasPrompt ? fail(u"copy file error") : kReplyWait;
    case ReplyPartitions: {
        if (!hasPrompt)
            return kReplyWait;
        if (Has(phone, u"device not found"))
            return fail(u"device not found");
        int after = 0;
        // mmcblk1 is looked for only behind the place where mmcblk0 was found. The reply counts as
        // success even if neither line is there, so the caller has to look at the list itself.
        ParseBlockLine(phone, u"mmcblk0", 0, u"/dev/block/mmcblk0", partitions, &after);
        ParseBlockLine(phone, u"mmcblk1", 1, u"/dev/block/mmcblk1", partitions, &after);
        return kReplySuccess;
    }
    case ReplyMounts:
        if (!hasPrompt)
            return kReplyWait;
        if (Has(phone, u"device not found"))
            return fail(u"device not found");
        return ParseMounts(phone, partitions) ? kReplySuccess : fail(nullptr);
    case ReplyDiskFree:
        if (!hasPrompt)
            return kReplyWait;
        if (Has(phone, u"device not found"))
            return fail(u"device not found");
        return ParseDiskFree(phone, partitions) ? kReplySuccess : fail(nullptr);
    case ReplySdcard:
        if (!hasPrompt)
            return kReplyWait;
        // The wanted answer is an error message: the shell complains that it cannot execute a
        // directory, which shows that the directory exists.
        return Has(phone, u"can't execute: Is a directory") ? kReplySuccess : fail(nullptr);
    default:
        // An unknown state gets no verdict, so in SendCommand it lasts until the time-out, the
        // closing or the interpreter's end.
        return kReplyWait;
    }
}
