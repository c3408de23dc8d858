// PhoneRowRecord and PhoneRowList: the rows the phone database scanner accepts, as the phone page
// shows and exports them.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

/// How a column's value was stored (from the record's serial type).
enum EPhoneValueKind : int32_t {
    kValueLost = 0,   ///< the serial type was overwritten (rows from free space); value 0
    kValueNull = 1,   ///< serial type 0
    kValueInt8 = 2,   ///< serial types 1 to 6: big-endian signed integers of 1, 2, 3, 4, 6, 8 bytes
    kValueInt16 = 3,
    kValueInt24 = 4,
    kValueInt32 = 5,
    kValueInt48 = 6,
    kValueInt64 = 7,
    kValueReal = 8,   ///< serial type 7; not decoded, value 0
    kValueBlob = 9,   ///< even serial types from 12, and the reserved 10 and 11
    kValueText = 10,  ///< odd serial types from 13
    kValueZero = 11,  ///< serial type 8
    kValueOne = 12,   ///< serial type 9
};

/// Meaning of a column for display and export.
enum EPhoneRole : int32_t {
    kRoleNone = 0,
    kRoleSmsType = 1, kRoleSmsAddress = 2, kRoleSmsDate = 3, kRoleSmsBody = 4,
    kRoleContactNumber = 5, kRoleContactName = 6,
    kRoleCallType = 7, kRoleCallNumber = 8, kRoleCallName = 9, kRoleCallDate = 10, kRoleCallDuration = 11,
};

/// One column of a row.
struct PhoneColumnValue {
    int32_t m_Kind = kValueLost;
    int64_t m_Value = 0; ///< integer kinds and the constants; 0 otherwise
    CString m_Text;      ///< kValueText only
    int32_t m_Role = kRoleNone;
};

/// One row of the sms, data or calls table.
struct PhoneRowRecord {
    bool m_Deleted = false; ///< marked deleted by the phone, taken from free space, or of a deleted contact
    int32_t m_ColumnCount = 0;
    std::vector<PhoneColumnValue> m_Columns; ///< m_ColumnCount entries
    bool m_Merged = false; ///< the contact assembly has already handled it

    explicit PhoneRowRecord(int32_t columns = 0)
        : m_ColumnCount(columns), m_Columns(static_cast<size_t>(columns > 0 ? columns : 0)) {}
    /// The column at index, or null.
    const PhoneColumnValue* At(int32_t index) const {
        return index >= 0 && index < m_ColumnCount ? &m_Columns[static_cast<size_t>(index)] : nullptr;
    }
    PhoneColumnValue* At(int32_t index) {
        return index >= 0 && index < m_ColumnCount ? &m_Columns[static_cast<size_t>(index)] : nullptr;
    }
    /// The first column of a role, or null.
    const PhoneColumnValue* WithRole(int32_t role) const;
};

/// Whether a kind holds an integer (the big-endian kinds and the two constants).
bool IsIntegerKind(int32_t kind);

/// The rows in display order; owns them.
class PhoneRowList {
public:
    void AddFront(std::unique_ptr<PhoneRowRecord> row) { m_Rows.push_front(std::move(row)); }
    void AddBack(std::unique_ptr<PhoneRowRecord> row) { m_Rows.push_back(std::move(row)); }
    /// Removes the row at index and returns the index of the row after it.
    size_t RemoveAt(size_t index);
    void Clear() { m_Rows.clear(); }
    size_t Count() const { return m_Rows.size(); }
    /// The row at index, or null when the index is not below the count.
    PhoneRowRecord* At(size_t index) const { return index < m_Rows.size() ? m_Rows[index].get() : nullptr; }
    PhoneRowRecord* First() const { return At(0); }

private:
    std::deque<std::unique_ptr<PhoneRowRecord>> m_Rows;
};
