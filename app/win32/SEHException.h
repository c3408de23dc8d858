// CSEHException: a hardware or system exception (an access violation ...) turned into a C++ exception.
#pragma once

#include <windows.h>

#include <cstdint>

/// Thrown by value by SehTranslator; carries copies of what the system gave at the fault.
class CSEHException {
public:
    CSEHException(uint32_t code, const EXCEPTION_RECORD& record, const CONTEXT& context)
        : m_Code(code), m_Record(record), m_Context(context) {}

    /// The exception code (0xC0000005 for an access violation ...).
    uint32_t GetCode() const { return m_Code; }
    const EXCEPTION_RECORD& GetRecord() const { return m_Record; }
    const CONTEXT& GetContext() const { return m_Context; }
    /// The faulting address, from the copied record.
    void* GetAddress() const { return m_Record.ExceptionAddress; }

private:
    uint32_t m_Code;
    EXCEPTION_RECORD m_Record;
    CONTEXT m_Context;
};
