#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "games/player_report.h"
#include "runtime/hosts.h"

namespace velmora {

// Months a Chess.com report reads at most, the current one first.
inline constexpr int kReportMonths = 12;

// A report, or why there is none.
struct ReportOutcome {
    std::optional<PlayerReport> report;
    std::string error;
    long status = 0;  // the service's answer outside 200-299, `error` then says it in the player's words
};

// The report on the id's last 500 Lichess games; none when the request fails (an answer without games
// gives a report of no games). Surrounding white space is not part of an id, here and below.
ReportOutcome fetch_report_lichess(std::string_view base_url, const std::string& id,
                                   std::stop_token stop = {});

// The report on the id's Chess.com games of the months up to `now`, stepping back one calendar month
// at a time until 500 games are in; none when no month gave any text (the error of a failed month, or
// that the months held no games).
ReportOutcome fetch_report_chesscom(std::string_view base_url, const std::string& id,
                                    std::chrono::system_clock::time_point now, std::stop_token stop = {});

// The services a report asks, and the clock that picks the Chess.com months.
struct ReportServices {
    std::string_view lichess = runtime::hosts::kLichess;
    std::string_view chesscom = runtime::hosts::kChessCom;
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };
};

// The handler of the dashboard's messages and of the report jobs' answers. Only the answers to the
// last GenerateReport count; when all are in, the status names each source that failed, its id and
// why.
Task report_update(App& app, ReportMessage message, const ReportServices& services = {});

}  // namespace velmora
