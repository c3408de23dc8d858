// The records the export library "ExportExcel.dll" receives, and its one export.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define DRAVOLIN_CDECL __cdecl
#else
#define DRAVOLIN_CDECL
#endif

extern "C" {

/// One column of the shown result list.
struct tagExportHeader {
    int32_t m_Count;        ///< columns in the list
    int32_t m_Index;        ///< this column
    int32_t m_Width;        ///< its width in pixels
    const char16_t* m_Text; ///< its header text, terminated, at most 259 characters
};

/// One cell, in row order.
struct tagExportCell {
    int32_t m_RowCount;
    int32_t m_Row;
    int32_t m_Column;
    const char16_t* m_Text; ///< terminated
};

struct tagExportHeaderList {
    int32_t m_Count;
    const tagExportHeader* m_Items;
};

struct tagExportCellList {
    int32_t m_Count;
    const tagExportCell* m_Items;
};

/// "ExportExcel": writes the lists to a spreadsheet the library chooses; 1 on success, otherwise it
/// may leave a message in buffer (260 UTF-16 units, zeroed by the caller).
typedef int(DRAVOLIN_CDECL* ExportExcelProc)(const tagExportHeaderList* headers, const tagExportCellList* cells,
                                      char16_t* buffer);
}
