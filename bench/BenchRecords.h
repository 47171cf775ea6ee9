#pragma once

#include "database/RecordList.h"
#include "foundation/VbDate.h"

#include <QDate>
#include <QTime>

namespace BenchRecords {

// Typical notes: a title (every third one a web address), a few parameter lines with
// alternatives, running text and a tags line; with reminders, every fifth record has one.
inline RecordList makeRecords(int count, bool withReminders)
{
    RecordList list;
    const QString stamp = VbDate::DateToStamp(VbDate::fromDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    for (int i = 0; i < count; ++i) {
        QString body = i % 3 == 0 ? QStringLiteral("https://www.site%1.example/login").arg(i)
                                  : QStringLiteral("Note number %1").arg(i);
        body += QStringLiteral("\r\nLogin: user%1, admin\r\nPassword*: secret%2\r\nAccount %3: %4")
                    .arg(i)
                    .arg(i * 7)
                    .arg(i % 40)
                    .arg(i % 1000);
        body += QStringLiteral("\r\n\r\nSome running text about record %1 that is long enough to "
                               "look like a real note.\r\nTags: Tag%2, tag%3, Common")
                    .arg(i)
                    .arg(i % 200)
                    .arg(i % 37);
        if (withReminders && i % 5 == 0)
            body += QStringLiteral("\r\nEvent: %1/%2/2027 10:30 AM").arg(i % 12 + 1).arg(i % 28 + 1);
        list.append(body + QLatin1Char('\t') + stamp);
    }
    return list;
}

} // namespace BenchRecords
