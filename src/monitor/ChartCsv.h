// The chart's recording as a CSV file (ScopeCsvFile): "Export (.csv)" and "Load (.csv)".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/ScopeData.h"
#include "platform/Dialogs.h"

namespace rq {

class ChartCsv {
public:
    enum class Outcome {
        Done,      // written, or loaded (the "Info" box was shown)
        Cancelled, // the file dialog was cancelled; nothing changed
        Refused,   // a box explained why nothing was written
        FileError, // the file could not be written or read; error holds the text
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        // For FileError: the text for the application's standard error display (Windows-1252).
        std::string error;
    };
    struct ImportStats {
        std::int64_t records = 0; // data lines read
        std::int64_t skipped = 0; // values that were missing, not numbers, or had no series
    };

    // TFDebug::BExportCSVClick: asks for the file and for visible or all series, then writes it.
    // The file is written to a temporary name and renamed, so a failure leaves no partial file.
    static Result BExportCSVClick(const ScopeData& scope, Dialogs& dialogs, char decimalSeparator);
    // TFDebug::BLoadCSVClick: asks for the file, loads it into the chart and shows the "Info" box.
    // ScopeX and the recording change only when the file holds data lines: a cancelled dialog, an
    // unreadable file or a file without data lines leaves the recording exportable and resumable.
    static Result BLoadCSVClick(ScopeData& scope, Dialogs& dialogs, char decimalSeparator);

    // Chart indices of the exported series: the file's series (ScopeData::CsvFirstSeries, CsvSeriesCount),
    // or only the active ones among them.
    static std::vector<std::size_t> ExportedSeries(const ScopeData& scope, bool onlyActive);
    // The first exported series that holds fewer points than the file's first series (its points cannot
    // all be written).
    static std::optional<std::size_t> ShortSeries(const ScopeData& scope, const std::vector<std::size_t>& exported);
    // Writes header and data lines; the series must not be short.
    static void WriteCsv(std::ostream& out, const ScopeData& scope, const std::vector<std::size_t>& exported,
                         char decimalSeparator);
    // Loads a file's bytes into the chart (everything of the import but the dialogs and the box).
    static ImportStats ImportText(ScopeData& scope, std::string_view text, char decimalSeparator);

    // A series title as the header holds it: the import splits the header at every "," and ";" and drops
    // every '"', and a line break would end the header, so these become "." ":" "'" and blanks; an empty
    // title becomes one blank, so that its column keeps a title field. Other titles are written as they are.
    static std::string HeaderTitle(std::string_view title);

    // The general number form: up to 15 significant digits, whole numbers without a decimal part,
    // exponent form ("1E15", "1,5E-5") outside 0.0001 to 10^15.
    static std::string FormatValue(double value, char decimalSeparator);
    // A field as a number rounded to single precision; nothing when it is not a number or too large.
    static std::optional<float> ParseValue(std::string_view field, char decimalSeparator);
};

} // namespace rq
