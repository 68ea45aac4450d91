/*
 * Writes the chart's recording as a semicolon-separated text file and loads such a file back into
 * the chart. Export picks the series, refuses if one has too few points, then formats line by line
 * into a temporary file that is committed at the end. Import pushes the bytes through CsvImporter
 * one character at a time: the header line fixes the columns and titles, the second line triggers
 * the clearing of the chart, and each data line adds points at the x position ScopeX. FormatValue
 * and ParseValue take the decimal separator from the caller, and HeaderTitle keeps titles free of
 * the characters the importer splits at or drops.
 */
#include "monitor/ChartCsv.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace rq {

namespace {

constexpr const char* CsvFilter = "*.csv (*.csv);;*.* (*)";
constexpr const char* ErrorCaption = "FEHLER / ERROR";
constexpr const char* NoDataText = "Keine Werte zum Exportieren.\n\nNo data.";
constexpr const char* ExportQuestionCaption = "Export CSV...";
constexpr const char* ExportQuestionText =
    "Nur aktive/sichtbare Daten speichern ?  (Save only active/visible data ?) \n\n"
    "JA (YES) = nur sichtbare  (only visible)\nNEIN (NO) = alle Daten (all data)";
constexpr const char* InfoCaption = "Info";

// Longest field that is read as a number, and longest title kept; longer ones cannot be sensible
// and would only let a malformed file take memory.
constexpr std::size_t MaxNumberField = 1024;
constexpr std::size_t MaxTitle = 1024;

bool IsSeparator(char c)
{
    return c == ',' || c == ';';
}

// Going through u8string makes the path class read the bytes as UTF-8; a plain std::string would
// be read in the platform's narrow encoding, which breaks umlauts on Windows.
std::filesystem::path PathFromUtf8(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Hands what a stream writes to the temporary file of a replacement.
class AtomicFileBuf : public std::streambuf {
public:
    // No put area is set up, so nothing is held back here: blocks arrive in xsputn, single
    // characters in overflow, and each goes straight to the file. That is why WriteCsv collects a
    // whole line before it writes.
    explicit AtomicFileBuf(AtomicFile& file) : file_(file) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // Reporting 0 characters written puts the stream into a failed state. Later output is then
        // skipped, and the export finds the failure with one test of the stream at the end.
        return file_.write(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
    }
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to write; not_eof reports success, since returning
        // eof would signal a failure.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return file_.write(std::string_view(&ch, 1)) ? c : traits_type::eof();
    }

private:
    // Not owned; the file must outlive the buffer.
    AtomicFile& file_;
};

// The path is converted because the result is Windows-1252 text; error is an errno value, for
// example: Cannot open file "C:\a.csv". No such file or directory.
std::string FileErrorText(const char* what, const std::string& utf8Path, int error)
{
    return std::string(what) + " \"" + Cp1252FromUtf8(utf8Path) + "\". " + std::strerror(error);
}

// Streams a file's bytes: splits lines as the platform's string list does (CR, LF or CR LF end a
// line; a last line without an ending counts) and fields at runs of "," and ";". Work and memory
// stay proportional to the input, whatever the number of columns or lines.
class CsvImporter {
public:
    CsvImporter(ScopeData& scope, char decimalSeparator) : scope_(scope), dec_(decimalSeparator) {}

    // May be called repeatedly with pieces cut anywhere, even inside a field or between CR and LF,
    // because all parsing state lives in members. finish() must follow the last piece.
    void feed(std::string_view bytes)
    {
        for (char c : bytes) {
            // A CR has already ended its line, so an LF right after it is swallowed. Without this,
            // every CR LF would yield an extra empty line, counted as a record.
            if (pendingCr_) {
                pendingCr_ = false;
                if (c == '\n')
                    continue;
            }
            // A line opens at its first character, not at the end of the previous one. A final
            // line break therefore adds no record, while an empty line in the middle opens and
            // closes at once and counts as one.
            if (!lineOpen_)
                beginLine();
            if (c == '\r' || c == '\n') {
                endLine();
                pendingCr_ = c == '\r';
            } else {
                take(c);
            }
        }
    }

    // Closes a last line that has no line ending, then sets scroll bar and axes. Call it once,
    // after all feed() calls.
    ChartCsv::ImportStats finish()
    {
        if (lineOpen_)
            endLine();
        ChartModel& chart = scope_.chart();
        if (prepared_) {
            ChartScrollState s = chart.scrollBar();
            // The record count is 64-bit and is capped to what the scroll bar's int can hold.
            s.max = static_cast<int>(std::min<std::int64_t>(stats_.records, std::numeric_limits<int>::max()));
            chart.setScrollBar(s);
        }
        // Every case, also a file without data lines: the window shows the first points of the file.
        chart.bottomAxis().setMinMax(1, static_cast<int>(scope_.SEAnzahlPunkte));
        chart.rightAxis().setAutomatic(true);
        chart.setScrollEnabled(true);
        return stats_;
    }

private:
    // Lines beyond this are not read: x positions are 32-bit.
    static constexpr std::int64_t MaxRecords = std::numeric_limits<std::int32_t>::max() - 1;

    // Resets the per-line state. The second line is the first proof of data, so prepare() runs
    // here: columns_ is already known from the header, and a file with a header alone leaves the
    // recorded points alone.
    void beginLine()
    {
        lineOpen_ = true;
        ++lines_;
        rawFields_ = 0;
        rawInField_ = false;
        strippedFields_ = 0;
        strippedInField_ = false;
        field_.clear();
        fieldTooLong_ = false;
        addedInLine_ = 0;
        if (lines_ == 2)
            prepare();
    }

    void take(char c)
    {
        if (lines_ == 1) {
            takeHeader(c);
            return;
        }
        // Once the limit is reached, the remaining characters are dropped. ScopeX starts at 1 and
        // has then risen to 2147483647, the largest signed 32-bit value.
        if (stats_.records >= MaxRecords)
            return;
        // A field ends at the first separator after it; further separators find no open field and
        // do nothing. "1;;5" thus has two fields, and the 5 belongs to the first value column.
        if (IsSeparator(c)) {
            if (rawInField_)
                endDataField();
            rawInField_ = false;
            return;
        }
        if (!rawInField_) {
            rawInField_ = true;
            field_.clear();
            fieldTooLong_ = false;
        }
        // Only the columns that can reach a series need their text.
        const std::int64_t column = rawFields_ - 1;
        // The first field of a line is the index, column -1, and is not stored. An overlong field
        // is marked rather than cut, since its first 1024 characters could still parse as some
        // other number.
        if (column >= 0 && column < usableColumns_) {
            if (field_.size() < MaxNumberField)
                field_ += c;
            else
                fieldTooLong_ = true;
        }
    }

    // Line 1: its fields are counted as they stand; the titles are the fields of the line after
    // every double-quote character has been removed.
    void takeHeader(char c)
    {
        // This count includes quote characters, so a field of just "" is a column here, although
        // it yields no title below. HeaderTitle writes a blank for an empty title, because
        // otherwise the titles after it would move one column to the left.
        if (IsSeparator(c)) {
            if (rawInField_)
                ++rawFields_;
            rawInField_ = false;
        } else {
            rawInField_ = true;
        }
        if (c == '"')
            return;
        if (IsSeparator(c)) {
            strippedInField_ = false;
            return;
        }
        if (!strippedInField_) {
            strippedInField_ = true;
            ++strippedFields_;
        }
        // Stripped field 1 is the index heading and gives -1; field 2 gives title 0. Titles are
        // kept for at most as many columns as there are file series, which bounds the memory.
        const std::int64_t title = strippedFields_ - 2;
        if (title >= 0 && title < static_cast<std::int64_t>(scope_.CsvSeriesCount())) {
            if (titles_.size() <= static_cast<std::size_t>(title))
                titles_.resize(static_cast<std::size_t>(title) + 1);
            if (titles_[static_cast<std::size_t>(title)].size() < MaxTitle)
                titles_[static_cast<std::size_t>(title)] += c;
        }
    }

    // Converts the finished field and adds it to its series. Every early return still counts the
    // field but leaves addedInLine_ alone, so endLine() books the value as skipped if the header
    // names its column.
    void endDataField()
    {
        const std::int64_t column = rawFields_ - 1;
        ++rawFields_;
        if (column < 0 || column >= usableColumns_ || fieldTooLong_)
            return;
        const auto value = ChartCsv::ParseValue(field_, dec_);
        if (!value)
            return;
        const std::size_t i = static_cast<std::size_t>(column);
        const std::size_t first = scope_.CsvFirstSeries();
        ChartModel& chart = scope_.chart();
        // All values of a line share one x position. Point colours repeat every 16 series: column
        // 17 takes the colour of column 1. A point that add() rejects is not counted as added.
        if (chart.series(first + i).add(scope_.ScopeX, *value, chart.series(first + i % 16).colour()))
            ++addedInLine_;
    }

    void endLine()
    {
        lineOpen_ = false;
        if (lines_ == 1) {
            // The last header field has no separator behind it and is counted here.
            // "Index";"A";"B" gives three fields and so two value columns; an empty header gives
            // none.
            if (rawInField_)
                ++rawFields_;
            columns_ = std::max<std::int64_t>(rawFields_ - 1, 0);
            return;
        }
        if (stats_.records >= MaxRecords)
            return;
        if (rawInField_)
            endDataField();
        // With three columns in the header, the line "0;1.5;x" adds one value and skips two: the
        // unreadable one and the missing one. Columns without a series are skipped on every line,
        // while fields beyond the header's columns are not counted at all.
        stats_.skipped += columns_ - addedInLine_;
        ++stats_.records;
        // Moves on even when the line added nothing, so x positions stay in step with the file's
        // lines.
        ++scope_.ScopeX;
    }

    // The file has data lines: stop the chart and make room for the file's series.
    void prepare()
    {
        prepared_ = true;
        // The chart is stopped before its series are cleared and ScopeX is set back.
        scope_.BStopClick();
        scope_.TitlesFromDevice = false;
        ChartModel& chart = scope_.chart();
        chart.setScrollBar({false, 1, 1, 1});
        const std::size_t first = scope_.CsvFirstSeries();
        // The inner min keeps the unsigned subtraction from wrapping: with first at 16 and only 8
        // series in the chart the result is 0, not a huge number.
        const std::size_t series =
            std::min<std::size_t>(scope_.CsvSeriesCount(), chart.seriesCount() - std::min(first, chart.seriesCount()));
        for (std::size_t k = 0; k < series; ++k) {
            ChartSeries& s = chart.series(first + k);
            s.clear();
            // Series without a column in the file are hidden and made inactive, so a later export
            // of the visible data leaves them out.
            const bool used = static_cast<std::int64_t>(k) < columns_;
            s.setShowInLegend(used);
            s.setActive(used);
            if (used)
                s.setTitle(k < titles_.size() ? titles_[k] : std::string());
        }
        // The PLC identity's other kind of series (digital traces or channels) holds no old points either.
        for (std::size_t k = 0; k < chart.seriesCount(); ++k)
            if (k < first || k >= first + series)
                chart.series(k).clear();
        usableColumns_ = std::min<std::int64_t>(columns_, static_cast<std::int64_t>(series));
        scope_.ScopeX = 1;
    }

    // Not owned; it must outlive the importer.
    ScopeData& scope_;
    char dec_;
    // The previous character was a CR; kept as a member because the LF may come with the next
    // feed() call.
    bool pendingCr_ = false;
    bool lineOpen_ = false;
    // Lines opened so far; 1 while the header is being read.
    std::int64_t lines_ = 0;
    // Fields completed in the current line; in the header quotes count as content, unlike in
    // strippedFields_.
    std::int64_t rawFields_ = 0;
    bool rawInField_ = false;
    std::int64_t strippedFields_ = 0;
    bool strippedInField_ = false;
    std::vector<std::string> titles_;
    std::int64_t columns_ = 0;       // C - 1: the value columns the header names
    std::int64_t usableColumns_ = 0; // of these, the ones with a series
    bool prepared_ = false;
    std::string field_;
    bool fieldTooLong_ = false;
    std::int64_t addedInLine_ = 0;
    ChartCsv::ImportStats stats_;
};

} // namespace

std::string ChartCsv::FormatValue(double value, char decimalSeparator)
{
    // These words do not load back: ParseValue accepts digits only, so an import counts them as
    // skipped.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Whole numbers below 10^15 are written as they are (all live samples).
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        // Below 10^15 there are at most 15 digits and a sign, so the conversion cannot run out of
        // room. Negative zero also comes this way and is written as 0.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value); // d.dddddddddddddde+XX, rounded to 15 digits
    const char* p = buf;
    std::string out;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    // p stands on the 'e', so the number behind it is the decimal exponent, as in "+05" for 5.
    const int exponent = std::atoi(p + 1);
    // Trailing zeros carry no information: 1.5 arrives as 150000000000000 and leaves as 15. One
    // digit is always kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Taken from the rounded text, not from the value: 999999999999999.9 rounds up to exponent 15
    // and is written as 1E15.
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        // For 0.00015 the exponent is -4 and the digits are 15: three zeros follow the separator,
        // giving 0.00015.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // Reached when a fraction is rounded away: 0.9999999999999999 becomes the single digit 1 with
    // exponent 0, and so "1". Otherwise the digits are split, 12.5 being 125 with two digits
    // before the separator.
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
    } else {
        out.append(digits, 0, whole);
        out += decimalSeparator;
        out.append(digits, whole);
    }
    return out;
}

std::string ChartCsv::HeaderTitle(std::string_view title)
{
    if (title.empty())
        return " ";
    std::string out(title);
    for (char& c : out) {
        switch (c) {
        case ',':
            c = '.';
            break;
        case ';':
            c = ':';
            break;
        case '"':
            c = '\'';
            break;
        case '\r':
        case '\n':
            c = ' ';
            break;
        default:
            break;
        }
    }
    return out;
}

// Checks the form by hand and rebuilds the field with a point as separator, because from_chars
// knows no other. Empty fields, "inf", "nan", hexadecimal forms and trailing text are all refused.
std::optional<float> ChartCsv::ParseValue(std::string_view field, char decimalSeparator)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!field.empty() && blank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && blank(field.back()))
        field.remove_suffix(1);
    if (field.empty() || field.size() > MaxNumberField)
        return std::nullopt;
    // Sign, digits, the locale's decimal separator, digits, an exponent; nothing else.
    std::string text;
    text.reserve(field.size());
    std::size_t i = 0;
    const std::size_t n = field.size();
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A leading plus is accepted but not copied, since from_chars refuses it; after the exponent
    // letter it is allowed and stays.
    if (field[i] == '+' || field[i] == '-') {
        if (field[i] == '-')
            text += '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    for (; i < n && isDigit(field[i]); ++i, ++mantissaDigits)
        text += field[i];
    if (i < n && field[i] == decimalSeparator) {
        text += '.';
        for (++i; i < n && isDigit(field[i]); ++i, ++mantissaDigits)
            text += field[i];
    }
    // Digits on either side of the separator are enough: with a point as separator, "5." and ".5"
    // pass, while "-" and "." do not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (field[i] == 'e' || field[i] == 'E')) {
        text += 'e';
        ++i;
        if (i < n && (field[i] == '+' || field[i] == '-'))
            text += field[i++];
        std::size_t exponentDigits = 0;
        for (; i < n && isDigit(field[i]); ++i, ++exponentDigits)
            text += field[i];
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rounded to the nearest single: what lies below the midpoint between FLT_MAX and the next power of
    // two becomes FLT_MAX (so FLT_MAX written with 15 digits, 3.40282346638529E38, loads back).
    constexpr double FloatOverflowAt = 0x1.ffffffp127;
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) >= FloatOverflowAt)
        return std::nullopt;
    // Clamped by hand, so that the cast below sees only values within float's range.
    if (std::fabs(value) > FLT_MAX)
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(value);
}

namespace {
// One data line per point of the file's first series (series 0 of the multicopter's chart).
std::size_t CsvRows(const ScopeData& scope)
{
    const ChartModel& chart = scope.chart();
    const std::size_t first = scope.CsvFirstSeries();
    return first < chart.seriesCount() ? chart.series(first).count() : 0;
}
}  // namespace

// The result keeps the chart's order, which becomes the column order of the file. It may be empty,
// for instance when no series is active.
std::vector<std::size_t> ChartCsv::ExportedSeries(const ScopeData& scope, bool onlyActive)
{
    std::vector<std::size_t> exported;
    const ChartModel& chart = scope.chart();
    const std::size_t first = scope.CsvFirstSeries();
    for (std::size_t k = first; k < first + scope.CsvSeriesCount() && k < chart.seriesCount(); ++k)
        if (!onlyActive || chart.series(k).active())
            exported.push_back(k);
    return exported;
}

// Must be asked before WriteCsv, which reads point r of each exported series for every row. Longer
// series pass; only their first rows are written.
std::optional<std::size_t> ChartCsv::ShortSeries(const ScopeData& scope, const std::vector<std::size_t>& exported)
{
    const ChartModel& chart = scope.chart();
    const std::size_t rows = CsvRows(scope);
    for (std::size_t k : exported)
        if (chart.series(k).count() < rows)
            return k;
    return std::nullopt;
}

void ChartCsv::WriteCsv(std::ostream& out, const ScopeData& scope, const std::vector<std::size_t>& exported,
                        char decimalSeparator)
{
    const ChartModel& chart = scope.chart();
    std::string line = "\"Index\"";
    for (std::size_t k : exported)
        line += ";\"" + HeaderTitle(chart.series(k).title()) + "\"";
    line += "\r\n";
    out << line;
    const std::size_t rows = CsvRows(scope);
    for (std::size_t r = 0; r < rows; ++r) {
        // The index starts at 0 and is just a line number; the importer ignores it and assigns x
        // positions from 1.
        line = std::to_string(r);
        for (std::size_t k : exported) {
            line += ';';
            line += FormatValue(chart.series(k).y(r), decimalSeparator);
        }
        line += "\r\n";
        out << line;
    }
}

ChartCsv::Result ChartCsv::BExportCSVClick(const ScopeData& scope, Dialogs& dialogs, char decimalSeparator)
{
    // ScopeX is the next x position: after an import of one line it is 2, and at 1 there is no
    // point yet.
    if (scope.ScopeX < 2) {
        dialogs.messageBox(ErrorCaption, NoDataText, MsgIcon::Error, MsgButtons::Ok);
        return {Outcome::Refused, {}};
    }
    const auto path = dialogs.saveFile({"Save as...", CsvFilter, {}, "csv"});
    if (!path)
        return {Outcome::Cancelled, {}};
    // Any answer other than Yes exports all series.
    const bool onlyActive = dialogs.messageBox(ExportQuestionCaption, ExportQuestionText, MsgIcon::Question,
                                               MsgButtons::YesNo) == MsgAnswer::Yes;
    const auto exported = ExportedSeries(scope, onlyActive);
    // A series with fewer points than series 0 (after an import with skipped values) cannot fill
    // every line: say so and write nothing, rather than fail half-way.
    if (const auto k = ShortSeries(scope, exported)) {
        const ChartModel& chart = scope.chart();
        const std::string& shortTitle = chart.series(*k).title();
        const std::string& firstTitle = chart.series(scope.CsvFirstSeries()).title();
        dialogs.messageBox(ErrorCaption,
                           "Export abgebrochen: \"" + shortTitle + "\" hat weniger Werte als \"" + firstTitle +
                               "\".\n\nExport cancelled: \"" + shortTitle + "\" holds fewer values than \"" +
                               firstTitle + "\". No file was written.",
                           MsgIcon::Error, MsgButtons::Ok);
        return {Outcome::Refused, {}};
    }

    // The file is opened after every question and check, so a refusal or a cancelled dialog does
    // not touch an existing file.
    AtomicFile file;
    int error = 0;
    if (!file.open(PathFromUtf8(*path))) {
        // EIO stands in when no error code is available; a 0 here would let the export be reported
        // as done.
        error = file.error() ? file.error() : EIO;
    } else {
        AtomicFileBuf buf(file);
        std::ostream out(&buf);
        WriteCsv(out, scope, exported, decimalSeparator);
        // The stream is tested first, so after a failed write commit() is not called and
        // incomplete data cannot replace the target. No flush is needed, as AtomicFileBuf holds
        // nothing back.
        if (!out || !file.commit())
            error = file.error() ? file.error() : EIO;
    }
    if (error != 0)
        return {Outcome::FileError, FileErrorText("Cannot create file", *path, error)};
    return {Outcome::Done, {}};
}

ChartCsv::ImportStats ChartCsv::ImportText(ScopeData& scope, std::string_view text, char decimalSeparator)
{
    CsvImporter importer(scope, decimalSeparator);
    importer.feed(text);
    return importer.finish();
}

ChartCsv::Result ChartCsv::BLoadCSVClick(ScopeData& scope, Dialogs& dialogs, char decimalSeparator)
{
    // ScopeX is not reset before the dialog: with the recording kept, a reset would refuse its export
    // ("Keine Werte") and let a resumed START add points on top of it.
    const auto path = dialogs.openFile({"Load CSV...", CsvFilter, {}, "csv"});
    if (!path)
        return {Outcome::Cancelled, {}};
    // Binary mode hands CR and LF over unchanged; the importer does its own line splitting.
    std::ifstream in(PathFromUtf8(*path), std::ios::binary);
    if (!in)
        return {Outcome::FileError, FileErrorText("Cannot open file", *path, errno ? errno : ENOENT)};
    CsvImporter importer(scope, decimalSeparator);
    std::vector<char> buffer(1 << 16);
    while (in) {
        // The last read usually comes up short and sets the fail state, yet its bytes count:
        // gcount() gives their number, and they are fed before the loop tests the stream again.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        importer.feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    const bool readError = in.bad();
    // Read before finish(), whose calls could change errno.
    const int error = errno ? errno : EIO;
    // Runs after a read error too, so the lines loaded up to then stay in the chart with matching
    // scroll bar and axes.
    const ImportStats stats = importer.finish();
    if (readError)
        return {Outcome::FileError, FileErrorText("Cannot read file", *path, error)};
    dialogs.messageBox(InfoCaption,
                       std::to_string(stats.records) + " records loaded.\n" + std::to_string(stats.skipped) +
                           " values skipped.",
                       MsgIcon::Information, MsgButtons::Ok);
    return {Outcome::Done, {}};
}

} // namespace rq
