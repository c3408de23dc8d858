// The cell texts of the phone result lists.
#include "phone/PhoneRowText.h"

#include "engine/EngineTexts.h"
#include "phone/SqliteSchemaReader.h"
#include "platform/Clock.h"
#include "platform/Format.h"

namespace {

// The cell helpers find their column by role and not by position, so a row whose roles were not
// assigned beforehand gives empty cells. A column stored as anything but text, NULL included,
// counts as absent here.
const PhoneColumnValue* TextColumn(const PhoneRowRecord& row, int32_t role) {
    const PhoneColumnValue* v = row.WithRole(role);
    return v && v->m_Kind == kValueText ? v : nullptr;
}

CString TextCell(const PhoneRowRecord& row, int32_t role) {
    const PhoneColumnValue* v = TextColumn(row, role);
    return v ? v->m_Text : CString();
}

/// The type of a message or call: a 1-byte integer or the constant 1.
bool TypeValue(const PhoneRowRecord& row, int32_t role, int32_t* type) {
    const PhoneColumnValue* v = row.WithRole(role);
    if (!v || (v->m_Kind != kValueInt8 && v->m_Kind != kValueOne))
        return false;
    *type = static_cast<int32_t>(v->m_Value);
    return true;
}

CString DateCell(const PhoneRowRecord& row, int32_t role) {
    const PhoneColumnValue* v = row.WithRole(role);
    // Only the 6-byte integer kind is shown as a date; a date column of another kind leaves the
    // cell empty.
    return v && v->m_Kind == kValueInt48 ? FormatEpochText(v->m_Value) : CString();
}

} // namespace

// Works on the decimal text of the value: 1700000000123 is cut to "1700000000" and read as
// seconds, while a value of ten digits or fewer is used whole. The result depends on the time zone
// of the machine, because the seconds are converted to local time.
CString FormatEpochText(int64_t value) {
    const CString digits = FormatText(u"%I64d", value);
    const CString head = digits.GetLength() > 10 ? digits.Left(10) : digits;
    int64_t seconds = 0;
    bool negative = false;
    for (int i = 0; i < head.GetLength(); ++i) {
        const char16_t c = head[i];
        if (i == 0 && c == u'-') {
            negative = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return CString();
        seconds = seconds * 10 + (c - u'0');
    }
    tagLocalTime t;
    if (!UtcToLocal(negative ? -seconds : seconds, &t))
        return CString();
    return FormatText(u"%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

CString FormatCallDuration(int64_t seconds) {
    CString text;
    // 59 gives the seconds text alone, 60 gives 1 minute and 0 seconds, and 125 gives 2 and 5. A
    // language text that cannot be formatted gives an empty result.
    if (seconds < 60) {
        if (TryFormatText(&text, GetEngineLangText(u"CallDurationS").GetString(), static_cast<int32_t>(seconds)))
            return text;
        return CString();
    }
    if (TryFormatText(&text, GetEngineLangText(u"CallDurationM").GetString(), static_cast<int32_t>(seconds / 60),
                      static_cast<int32_t>(seconds % 60)))
        return text;
    return CString();
}

// Builds the cells in the column order of ResultHeaders, so the two must change together. An
// unknown database kind gives the row number alone.
std::vector<CString> MakeResultCells(int32_t databaseKind, const PhoneRowRecord& row, int32_t rowNumber) {
    std::vector<CString> cells;
    cells.push_back(FormatText(u"%d", rowNumber));
    int32_t type = 0;
    switch (databaseKind) {
    case kDatabaseSms: {
        CString typeText;
        // Types 2 and 4 share one text, and a decoded type outside 1 to 4 still gets the text for
        // others. The cell stays empty only if the column is missing or is not of a type's kind.
        if (TypeValue(row, kRoleSmsType, &type))
            typeText = GetEngineLangText(type == 1               ? u"SmsInBox"
                                         : type == 2 || type == 4 ? u"SmsOutBox"
                                         : type == 3              ? u"SmsDraft"
                                                                  : u"SmsOthers");
        cells.push_back(typeText);
        cells.push_back(TextCell(row, kRoleSmsAddress));
        cells.push_back(DateCell(row, kRoleSmsDate));
        cells.push_back(TextCell(row, kRoleSmsBody));
        break;
    }
    case kDatabaseContacts:
        cells.push_back(TextCell(row, kRoleContactNumber));
        cells.push_back(TextCell(row, kRoleContactName));
        break;
    case kDatabaseCalls: {
        CString typeText;
        // Unlike messages, a call type outside 1 to 3 has no text of its own and leaves the cell
        // empty.
        if (TypeValue(row, kRoleCallType, &type) && type >= 1 && type <= 3)
            typeText = GetEngineLangText(type == 1 ? u"CallIn" : type == 2 ? u"CallOut" : u"CallNoConnect");
        cells.push_back(typeText);
        cells.push_back(TextCell(row, kRoleCallNumber));
        cells.push_back(TextCell(row, kRoleCallName));
        cells.push_back(DateCell(row, kRoleCallDate));
        CString duration;
        if (const PhoneColumnValue* v = row.WithRole(kRoleCallDuration)) {
            // A duration column of a kind not handled below, such as NULL, keeps this 0 and is
            // shown as a call of zero seconds. Only a row without the column gets an empty cell.
            int64_t seconds = 0;
            if ((v->m_Kind >= kValueInt8 && v->m_Kind <= kValueInt32) || v->m_Kind == kValueZero ||
                v->m_Kind == kValueOne)
                seconds = static_cast<int32_t>(v->m_Value);
            else if (v->m_Kind == kValueInt48 || v->m_Kind == kValueInt64)
                seconds = v->m_Value;
            duration = FormatCallDuration(seconds);
        }
        cells.push_back(duration);
        break;
    }
    default:
        break;
    }
    return cells;
}

std::vector<CString> ResultHeaders(int32_t databaseKind) {
    switch (databaseKind) {
    case kDatabaseSms:
        return {u"#", u"type", u"address", u"date", u"body"};
    case kDatabaseContacts:
        return {u"#", u"number", u"name"};
    case kDatabaseCalls:
        return {u"#", u"type", u"number", u"name", u"date", u"duration"};
    default:
        return {};
    }
}
