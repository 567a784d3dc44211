#pragma once

#include <QByteArray>

namespace mv::platform {

// Whether to use the kernel's RENAME_NOREPLACE or the fallback for file systems without it.
enum class NoReplaceSupport { probe, assumeMissing };

// Renames `from` to `to` (both on one file system) unless something exists at `to`; 0 or
// the errno. Without kernel support it links then unlinks, and for what cannot be linked
// (folders) it reserves the name with an empty placeholder that the rename then replaces.
[[nodiscard]] int renameWithoutReplacing(const QByteArray& from, const QByteArray& to,
                                         NoReplaceSupport support = NoReplaceSupport::probe);

} // namespace mv::platform
