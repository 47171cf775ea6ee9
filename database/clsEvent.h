#pragma once

#include "database/RecordIndex.h"

// One reminder: an "Event:" line of a record, or a bare date from the file's reminder block
// while the database is locked.
class clsEvent {
public:
    double RunDate = 0;   // OLE Automation date when it falls due; 0 = no date, never due
    RecordIndex DataId;   // the record that holds the event line
    bool OK = false;
    bool Show = false;    // already notified since the database was opened
    bool Deleted = false;
};
