#pragma once

// The items of a real desktop's folder, for the benches that list one.

#include <QString>

namespace mv::bench {

using namespace Qt::StringLiterals;

// The name of the i-th item: the mix of a real desktop (numbered photos, Chinese documents,
// code, archives, a tenth of them folders).
inline QString desktopItemName(int i, bool* isDirectory)
{
    *isDirectory = i % 10 == 0;
    if (*isDirectory)
        return u"Folder %1"_s.arg(i);
    switch (i % 9) {
    case 0: return u"IMG_%1.JPG"_s.arg(i, 5, 10, QChar(u'0'));
    case 1: return u"报告 %1.pdf"_s.arg(i);
    case 2: return u"Report %1 final.docx"_s.arg(i);
    case 3: return u"notes-%1.md"_s.arg(i);
    case 4: return u"source_%1.cpp"_s.arg(i);
    case 5: return u"backup.%1.tar.gz"_s.arg(i);
    case 6: return u"Screenshot 2026-01-%1.png"_s.arg(i);
    case 7: return u"README%1"_s.arg(i);
    default: return u"数据表 %1.xlsx"_s.arg(i);
    }
}

} // namespace mv::bench
