#pragma once

#include <QString>

#include <optional>

namespace tamrivel {

// Where a recorded session is credited: a garden and, optionally, one of its flowers.
struct HarvestAssignment {
    QString gardenId;
    std::optional<QString> flowerId;  // none: no flower

    bool operator==(const HarvestAssignment&) const = default;
};

}  // namespace tamrivel
