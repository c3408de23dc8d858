// One database file through the schema reader and the record scanner.
#include "phone/PhoneDatabaseScan.h"

// Takes one database file through two helpers that the caller owns: the schema reader finds the
// table's root page and columns, then the record scanner walks the b-tree from that page and
// recovers rows from free space. The first step that fails ends the scan with its own code.
const char16_t* const kPhoneMimetype = u"vnd.android.cursor.item/phone_v2";
const char16_t* const kNameMimetype = u"vnd.android.cursor.item/name";

// Only contacts have a mimetype step, so the other codes move down by one without it: a missing
// root page is 103 for contacts and 102 for the other kinds.
tagDatabaseScanErrors DatabaseScanErrorsOf(int32_t kind) {
    tagDatabaseScanErrors e;
    if (kind == kDatabaseContacts) {
        e.mimetype = 102;
        e.rootPage = 103;
        e.columns = 104;
        e.open = 105;
    } else {
        e.rootPage = 102;
        e.columns = 103;
        e.open = 104;
    }
    return e;
}

int32_t ScanPhoneDatabaseFile(CSqliteSchemaReader* reader, CSqliteRecordScanner* scanner, int32_t kind,
                              const CString& path, int32_t* phoneId, int32_t* nameId, bool keepRows) {
    const tagDatabaseScanErrors errors = DatabaseScanErrorsOf(kind);
    scanner->Reset(keepRows);
    reader->ClearColumns();
    if (kind == kDatabaseContacts) {
        *phoneId = -1;
        if (!reader->GetMimetypeId(path, CString(kPhoneMimetype), phoneId))
            return errors.mimetype;
        *nameId = -1;
        if (!reader->GetMimetypeId(path, CString(kNameMimetype), nameId))
            return errors.mimetype;
    }
    const int32_t root = reader->GetRootPage(kind, path);
    if (root <= 0)
        return errors.rootPage;
    if (!reader->ReadColumns(kind, path))
        return errors.columns;
    if (!scanner->Open(path))
        return errors.open;
    const uint32_t rootPage = static_cast<uint32_t>(root);
    const uint8_t type = scanner->GetPageType(rootPage);
    // SQLite marks interior pages with 5 (table) and 2 (index), leaves with 13 and 10. A root of
    // another type is not walked, but its free space is still searched.
    if (type == 5 || type == 2)
        scanner->WalkInterior(rootPage);
    else if (type == 13 || type == 10)
        scanner->ReadLeaf(rootPage);
    scanner->RecoverFreeSpace(rootPage);
    if (kind == kDatabaseContacts)
        scanner->AssembleContacts(path, *phoneId, *nameId);
    scanner->AssignRoles();
    scanner->CloseFile();
    return 0;
}
