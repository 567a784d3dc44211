#pragma once

#include <QString>

// What a menu draws of an item's text: "&&" is one "&", a lone "&" marks a mnemonic and is not
// drawn (the letter after it is, underlined), and whatever follows a tab goes to the shortcut
// column.
inline QString shownMenuText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t')
            break;
        if (text[i] == u'&') {
            ++i;
            if (i < text.size() && text[i] != u'\t')
                shown.append(text[i]);
            else if (i < text.size())
                break;
            continue;
        }
        shown.append(text[i]);
    }
    return shown;
}
