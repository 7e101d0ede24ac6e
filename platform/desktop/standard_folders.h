#pragma once

// Per-user folders on the desktop (XDG base directories).

#include <QString>

namespace tamrivel::desktop {

// One level of the data-folder path made safe as a file name: the characters
// < > : " / \ | ? * become "_", trailing blanks and dots are dropped and the result
// is cut to 255 characters. "." and ".." therefore come out empty.
QString sanitizeFolderName(const QString& name);

// $XDG_DATA_HOME (or ~/.local/share when unset or relative) / company / product,
// each level sanitised. Without a company the product folder stands alone; without a
// product the program's file name (without extension) takes its place. Nothing is
// created; see ensureFolder.
QString appDataFolder(const QString& companyName, const QString& productName);

// Creates `path` with its parents when missing and returns it; throws
// std::runtime_error naming the path and the file-system reason otherwise.
QString ensureFolder(const QString& path);

}  // namespace tamrivel::desktop
