// The scan of one local copy of a phone database, as the database tasks run it after the copy.
#pragma once

#include "phone/SqliteRecordScanner.h"
#include "phone/SqliteSchemaReader.h"

#include <cstdint>

/// The mimetype texts of the contacts database that the scan asks for.
extern const char16_t* const kPhoneMimetype;
extern const char16_t* const kNameMimetype;

/// Error codes of the database scan (WM_PHONE_NOTIFY code 10), by step.
struct tagDatabaseScanErrors {
    int32_t mimetype = 0; ///< a mimetype query failed (contacts only)
    int32_t rootPage = 0; ///< the table has no root page
    int32_t columns = 0;  ///< the table's columns could not be read
    int32_t open = 0;     ///< the scanner could not open the copy
};
/// The codes the scan of a copied database reports for a kind (102 to 105).
tagDatabaseScanErrors DatabaseScanErrorsOf(int32_t kind);

/// Scans the file at path for the kind's table: for contacts the two mimetype ids first (written to
/// *phoneId and *nameId, -1 when unknown), then the root page, the columns, the open, the walk by the
/// root's page type, the free-space recovery, the contact assembly and the roles; the file is closed
/// at the end. The scanner is reset first (keeping its rows when asked). Returns 0, or the error code.
int32_t ScanPhoneDatabaseFile(CSqliteSchemaReader* reader, CSqliteRecordScanner* scanner, int32_t kind,
                              const CString& path, int32_t* phoneId, int32_t* nameId, bool keepRows);
