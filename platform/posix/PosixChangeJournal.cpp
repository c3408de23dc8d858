// The change journal natively: there is none, so the deleted-file walk reads every record.
#include "platform/ChangeJournal.h"

bool ListInUseRecords(char16_t letter, std::vector<uint32_t>* list, const std::function<bool()>& stop) {
    (void)letter;
    (void)stop;
    list->clear();
    return false;
}
