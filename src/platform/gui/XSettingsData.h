#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace mv::platform {

// The value of the string setting `name` in the contents of an XSETTINGS manager's
// _XSETTINGS_SETTINGS property, laid out as every XSETTINGS manager writes them: a byte-order
// mark, a serial, a count, then one record per setting (integer, string or colour). The data
// comes from another program: a record that runs past the end, or a count larger than the data,
// ends the reading. None when the data holds no such string.
[[nodiscard]] std::optional<QString> xsettingsString(QByteArrayView data, QByteArrayView name);

} // namespace mv::platform
