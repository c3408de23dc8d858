// The texts of the phone result lists: one cell per column of a row, as the phone page shows and
// exports them.
#pragma once

#include "phone/PhoneRow.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// A millisecond (or second) date as local time, "%Y-%m-%d %H:%M:%S": the value's first ten decimal
/// digits are read as seconds since 1970. Empty when the conversion fails.
CString FormatEpochText(int64_t value);
/// A call's duration in seconds: "CallDurationS" below a minute, else "CallDurationM".
CString FormatCallDuration(int64_t seconds);
/// The cells of a row in the result list of a database kind: the row number from 1, then the
/// columns of that list (5 for messages, 2 for contacts, 5 for calls). A cell is empty when the row
/// has no column of its role or the value is not of the kind the column shows.
std::vector<CString> MakeResultCells(int32_t databaseKind, const PhoneRowRecord& row, int32_t rowNumber);
/// The header texts of a kind's result list, in column order (for the headless driver and tests).
std::vector<CString> ResultHeaders(int32_t databaseKind);
