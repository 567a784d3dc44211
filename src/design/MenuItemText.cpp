/*
 * Escapes user text so a menu shows it as typed.
 */
#include "design/MenuItemText.h"

namespace mv {

QString menuItemText(QString text)
{
    text.replace(u'&', QStringLiteral("&&"));
    text.replace(u'\t', u' ');
    return text;
}

} // namespace mv
