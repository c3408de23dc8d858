// The update check's decisions: version order, the day rule, tagged values, the partner, "v",
// the service's addresses and the name a downloaded setup is saved under.
#pragma once

#include "platform/Clock.h"
#include "platform/String.h"

#include <cstdint>

/// The product word of every statistics request.
constexpr char16_t kProductWord[] = u"velmaro";

/// The value of name in a reply: found at the first occurrence of name, "<#" one character after
/// its end (one character of any kind between, "=" for example), up to the next "#>". Empty for
/// anything else.
CString ParseTaggedValue(const CString& reply, const CString& name);

/// Whether version a is newer than b, comparing the dotted numbers as numbers ("4.0.0.1001" is
/// newer than "4.0.0.999"; a missing part counts as 0). Blanks and line ends around a version are
/// ignored. A that is not a dotted version is never newer; any version is newer than a b that is
/// empty or not a version.
bool IsNewerVersion(const CString& a, const CString& b);

/// The calendar date as yyyymmdd, the form "UpdateDay" is kept in.
uint32_t MakeDayStamp(const tagLocalTime& time);
/// Whether the daily check runs: when the stored stamp is not today's (an old day-of-month value
/// never equals a stamp, so it checks once and then stores the full date).
bool IsDailyCheckDue(uint32_t storedStamp, uint32_t todayStamp);

/// The partner from the installer's name: its file name without the extension, then the text after
/// its first "_"; empty when there is none.
CString PartnerFromInstallerName(const CString& installerName);

/// The partner a check reports: the distributor's identifier when it is given and differs from
/// the stored one, else the stored one. *store is set when the result must be written back.
CString ChoosePartner(const CString& stored, const CString& oemPartnerId, bool* store);

/// "v": the 32 lower-case hexadecimal digits of the MD5 of the product word and the partner in the
/// ANSI code page. It only tells the service which product asks; it is no secret.
CString MakeVerificationValue(const CString& partner);

/// The patch version of "/update/patchversion.htm": line feeds and tabs removed, then the text after
/// a leading "version=", without blanks or a carriage return at its end. Empty otherwise.
CString ParsePatchVersion(const CString& reply);

/// The file name a downloaded setup is saved under: the address's last path part (without query
/// or fragment) when it is a plain name ending in ".exe", else "downloadinstall.exe".
CString MakeSetupFileName(const CString& url);

/// The base addresses of the four services, without a trailing "/".
struct tagServiceAddresses {
    CString statistics;
    CString update;
    CString download;
    CString feedback;
};

/// The statistics requests' values.
struct tagPingValues {
    CString version;
    CString partner;
    CString windowsName;
    CString machineUid;
};

CString MakeInstallPingUrl(const CString& base, const tagPingValues& values);
CString MakeOnlinePingUrl(const CString& base, const tagPingValues& values);
/// The update-success ping; its "ver" is the version the check found, not the running one.
CString MakeUpdateSuccessPingUrl(const CString& base, const tagPingValues& values, const CString& newVersion);
/// The feedback request; a text whose encoded form is longer than its bound (20480 characters for
/// the message, 1024 for the contact) is sent empty.
CString MakeFeedbackUrl(const CString& base, const CString& message, const CString& contact);

/// Longest release notes shown, in characters.
constexpr int kMaxReleaseNotesLength = 8000;
/// The release notes as the dialog shows them: plain text, cut to kMaxReleaseNotesLength, without
/// controls other than line breaks and tabs.
CString MakeReleaseNotesText(const CString& information);
