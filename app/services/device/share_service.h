#pragma once

// Shares a PNG image: the bytes are written to the per-user private share folder
// (mode 0700) under the given file name, replacing any file of that name, then handed
// to the desktop (clipboard and file manager). Never throws; failures are logged.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "platform/desktop/share.h"

namespace tamrivel {

enum class ShareImageOutcome { Shared, Failed };

struct ShareImageResult {
    ShareImageOutcome outcome = ShareImageOutcome::Failed;
    // The written file; none when no file was written.
    std::optional<QString> path;
};

// `fileName` is a bare file name (no folder part, not "." or ".."); any other is refused.
ShareImageResult shareImageBytes(const QByteArray& bytes, const QString& fileName);

// Tests put their own target in (the default is the desktop's).
void setShareTarget(std::unique_ptr<desktop::ShareTarget> target);

}  // namespace tamrivel
