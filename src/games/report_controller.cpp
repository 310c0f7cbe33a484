/*
 * Drives the player-report dashboard: report_update applies the dashboard's messages to App and,
 * for GenerateReport, starts one background job per non-empty id that downloads PGN from Lichess
 * or Chess.com and computes the report. Each job answers with the request number taken when it
 * started, and only answers carrying the current number and arriving while their source is still
 * pending are taken. Once neither source is pending, the status line is set from the collected
 * failures. Chess.com games are gathered month by month, going back from the clock in
 * ReportServices.
 */
#include "games/report_controller.h"

#include <fmt/format.h>

#include "games/downloads.h"
#include "runtime/data_folder.h"
#include "runtime/files.h"
#include "runtime/match.h"
#include "runtime/url.h"
#include "text/text.h"

namespace velmora {

namespace {

constexpr std::string_view kUserAgent = "Velmora";
// Collecting stops once more than 499 "[Event" tags, that is at least 500 games, are in the text.
constexpr std::size_t kEnoughEvents = 499;

std::size_t count_events(std::string_view text) {
    std::size_t n = 0;
    // Counts non-overlapping occurrences; the next search starts past the six characters just
    // matched.
    for (std::size_t pos = text.find("[Event"); pos != std::string_view::npos;
         pos = text.find("[Event", pos + 6))
        ++n;
    return n;
}

struct YearMonth {
    int year;
    unsigned month;  // 1 to 12
};

YearMonth utc_year_month(std::chrono::system_clock::time_point t) {
    // Flooring to whole days of the system clock gives the UTC calendar date, e.g. any instant on
    // 2024-03-15 gives {2024, 3}.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(t)};
    return {static_cast<int>(day.year()), static_cast<unsigned>(day.month())};
}

YearMonth month_before(YearMonth m) {
    // January steps back to December of the year before: {2024, 1} gives {2023, 12}.
    return m.month == 1 ? YearMonth{m.year - 1, 12} : YearMonth{m.year, m.month - 1};
}

using namespace report_msg;

void finish_if_answered(App& app) {
    // Runs only while a report is loading and after both sources have answered or were never
    // asked.
    if (!app.report_loading || app.lichess_report_pending || app.chesscom_report_pending) return;
    app.report_loading = false;
    const std::string failures = text::join(app.report_failures, " ");
    const bool any_report = app.lichess_report || app.chesscom_report;
    // E.g. a Lichess report and a Chess.com failure give "Analysis Complete! " followed by that
    // failure; failures alone replace the whole status.
    if (failures.empty())
        app.report_status = "Analysis Complete!";
    else
        app.report_status = any_report ? "Analysis Complete! " + failures : failures;
}

// Why a source gave no report, naming the id it was asked for; a service's own answer says both.
std::string failure_text(std::string_view source, std::string_view id, const ReportOutcome& outcome) {
    // A non-zero status means no_report already put the source and id into the error text.
    if (outcome.status != 0) return outcome.error;
    std::string_view reason = outcome.error;
    // The reason's own final period is dropped so the formatted text ends with exactly one.
    if (reason.ends_with('.')) reason.remove_suffix(1);
    return fmt::format("No {} report for \"{}\": {}.", source, id, reason);
}

// A service's answer in the player's words, or the transfer's own reason.
ReportOutcome no_report(std::string_view source, std::string_view id, FetchedText fetched) {
    if (fetched.status != 0)
        return {std::nullopt, service_status_text(source, id, fetched.status), fetched.status};
    return {std::nullopt, std::move(fetched.error), 0};
}

// One source's answer to the last GenerateReport.
void take_answer(App& app, bool& pending, std::optional<PlayerReport>& shown,
                 std::optional<PlayerReport> report, std::string failure) {
    pending = false;
    shown = std::move(report);
    // Only a missing report adds its failure; finish_if_answered then decides whether this was the
    // last answer.
    if (!shown) app.report_failures.push_back(std::move(failure));
    finish_if_answered(app);
}

Task generate_report(App& app, const ReportServices& services) {
    app.report_loading = true;
    app.report_status = "Downloading & Analyzing games... Please wait.";
    app.lichess_report.reset();
    app.chesscom_report.reset();
    app.report_failures.clear();
    // The incremented counter tags this round's jobs, so answers from an earlier round are ignored
    // in report_update.
    const std::uint64_t request = ++app.report_request;
    const std::string lichess_id(text::trim(app.lichess_id));
    const std::string chesscom_id(text::trim(app.chesscom_id));
    // Only a source with an id is awaited; an empty one counts as already answered.
    app.lichess_report_pending = !lichess_id.empty();
    app.chesscom_report_pending = !chesscom_id.empty();
    const ReportOutcome not_done{std::nullopt, "the download failed", 0};
    std::vector<Task> jobs;
    if (app.lichess_report_pending) {
        // The job captures copies of the base URL, id and request number, so it reads nothing from
        // App; the second argument is an answer prepared in advance with the same request number
        // and the text "the download failed".
        jobs.push_back(Task::blocking(
            [base = std::string(services.lichess), id = lichess_id,
             request](std::stop_token stop) -> Message {
                ReportOutcome r = fetch_report_lichess(base, id, stop);
                std::string failure = r.report ? std::string() : failure_text("Lichess", id, r);
                return msg::Report{LichessReportReady{std::move(r.report), std::move(failure), request}};
            },
            msg::Report{
                LichessReportReady{std::nullopt, failure_text("Lichess", lichess_id, not_done), request}}));
    }
    if (app.chesscom_report_pending) {
        jobs.push_back(Task::blocking(
            [base = std::string(services.chesscom), id = chesscom_id, now = services.now,
             request](std::stop_token stop) -> Message {
                ReportOutcome r = fetch_report_chesscom(base, id, now(), stop);
                std::string failure = r.report ? std::string() : failure_text("Chess.com", id, r);
                return msg::Report{ChessComReportReady{std::move(r.report), std::move(failure), request}};
            },
            msg::Report{ChessComReportReady{std::nullopt, failure_text("Chess.com", chesscom_id, not_done),
                                            request}}));
    }
    // Both ids empty: no job runs and the loading state set above is undone.
    if (jobs.empty()) {
        app.report_loading = false;
        app.report_status = "Please enter at least one Lichess or Chess.com ID.";
        return Task::none();
    }
    return Task::batch(std::move(jobs));
}

void save_ids(App& app) {
    // The ids are written as typed, untrimmed, joined by one comma.
    const auto result = runtime::replace_file(runtime::data_file_path("player_ids.txt"),
                                              fmt::format("{},{}", app.lichess_id, app.chesscom_id));
    app.report_status =
        result.ok() ? "IDs Saved Successfully!" : fmt::format("Could not save IDs: {}", result.error);
}

}  // namespace

ReportOutcome fetch_report_lichess(std::string_view base_url, const std::string& typed_id,
                                   std::stop_token stop) {
    const std::string_view id = text::trim(typed_id);
    // The id is percent-encoded for the path; the query asks for at most 500 games, and the body
    // is limited to kMaxMonthBytes.
    FetchedText fetched = fetch_text_or_error(
        fmt::format("{}/api/games/user/{}?max=500&opening=true", base_url, runtime::percent_encode(id)),
        {{"User-Agent", std::string(kUserAgent)}, {"Accept", "application/x-chess-pgn"}}, stop,
        kMaxMonthBytes);
    if (!fetched.body) return no_report("Lichess", id, std::move(fetched));
    return {compute_player_report(*fetched.body, id, "Lichess"), {}, 0};
}

ReportOutcome fetch_report_chesscom(std::string_view base_url, const std::string& typed_id,
                                    std::chrono::system_clock::time_point now, std::stop_token stop) {
    const std::string_view id = text::trim(typed_id);
    const runtime::http::Headers headers{{"User-Agent", std::string(kUserAgent)}};
    std::string collected;
    std::optional<FetchedText> failed;  // the first month that failed
    YearMonth month = utc_year_month(now);
    // Example: with now in March 2024, the months asked are 2024/03, 2024/02, and so on down to
    // 2023/04, unless stopped early.
    for (int i = 0; i < kReportMonths && !stop.stop_requested(); ++i, month = month_before(month)) {
        FetchedText fetched =
            fetch_text_or_error(fmt::format("{}/pub/player/{}/games/{}/{:02}/pgn", base_url,
                                            runtime::percent_encode(id), month.year, month.month),
                                headers, stop, kMaxMonthBytes);
        // The newline keeps the next month's first tag on a line of its own.
        if (fetched.body && !fetched.body->empty()) {
            collected += *fetched.body;
            collected += '\n';
        }
        // Only the first failed month is kept; failures are ignored as soon as any month gave
        // text.
        if (!fetched.body && !failed) failed = std::move(fetched);
        // The whole collected text is recounted after each month.
        if (count_events(collected) > kEnoughEvents) break;
    }
    if (collected.empty()) {
        if (failed) return no_report("Chess.com", id, std::move(*failed));
        return {std::nullopt, fmt::format("no games in the last {} months", kReportMonths), 0};
    }
    return {compute_player_report(collected, id, "Chess.com"), {}, 0};
}

Task report_update(App& app, ReportMessage message, const ReportServices& services) {
    return runtime::match(
        std::move(message),
        [&](LichessIdChanged m) {
            app.lichess_id = std::move(m.text);
            return Task::none();
        },
        [&](ChessComIdChanged m) {
            app.chesscom_id = std::move(m.text);
            return Task::none();
        },
        [&](GenerateReport) { return generate_report(app, services); },
        [&](StatusChanged m) {
            app.report_status = std::move(m.text);
            return Task::none();
        },
        [&](LichessReportReady m) {
            // A stale request, or a source no longer pending, drops the answer, so a second answer
            // for the same round changes nothing.
            if (m.request == app.report_request && app.lichess_report_pending)
                take_answer(app, app.lichess_report_pending, app.lichess_report, std::move(m.report),
                            std::move(m.error));
            return Task::none();
        },
        [&](ChessComReportReady m) {
            if (m.request == app.report_request && app.chesscom_report_pending)
                take_answer(app, app.chesscom_report_pending, app.chesscom_report, std::move(m.report),
                            std::move(m.error));
            return Task::none();
        },
        [&](SaveIds) {
            save_ids(app);
            return Task::none();
        },
        [&](CloseDashboard) {
            app.report_open = false;
            return Task::none();
        });
}

}  // namespace velmora
