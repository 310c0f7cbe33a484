#pragma once

#include <cstdint>

#include "app/app.h"
#include "app/message.h"
#include "board/history.h"
#include "chess/types.h"
#include "ui/element.h"

namespace velmora {

// One side's figures of the notation page's report, counted from the labels.
struct ReportSide {
    std::uint32_t labelled = 0;
    std::uint32_t best = 0;  // best moves and book moves
    std::uint32_t excellent = 0;
    std::uint32_t good = 0;
    std::uint32_t inaccuracies = 0;
    std::uint32_t mistakes = 0;
    std::uint32_t blunders = 0;
    float accuracy = 100.0f;

    bool operator==(const ReportSide&) const = default;
};

struct NotationReport {
    ReportSide white;
    ReportSide black;

    bool operator==(const NotationReport&) const = default;
};

// Counts every label for the side that played its ply; ply 0 is `first_mover`'s.
NotationReport count_report(const PlyTexts& labels, chess::Color first_mover);

// The side panel's Notation page: the move list, the review report (Analysis mode, no review
// running) and the PGN paste box.
ui::Element<Message> notation_page(const App& app);

}  // namespace velmora
