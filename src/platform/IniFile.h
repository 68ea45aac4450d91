// Profile-style INI text (the platform's INI file object): sections in brackets and key=value lines.
//
// Reading: section and key names compare without regard to ASCII case, the first match wins (also
// across repeated sections of one name), values are trimmed of blanks. Lines whose first non-blank
// character is ';' or '#' are comments. Writing changes only the line of the key written (or adds one):
// every other line, comment, blank line and the order of the sections stay as they were. Text is
// Windows-1252 bytes; file paths are UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

struct IniStatus {
    bool ok = true;
    std::string message;  // Windows-1252, names the file
    explicit operator bool() const { return ok; }
};

class IniFile {
public:
    // A file larger than this is not read (a wrong file chosen by mistake must not exhaust memory).
    static constexpr std::uintmax_t MaxFileBytes = 16u * 1024u * 1024u;

    IniFile();
    explicit IniFile(std::string_view text);
    IniFile(const IniFile&);
    IniFile& operator=(const IniFile&);
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    ~IniFile();

    // Reads the file. A file that does not exist gives an empty text and succeeds; a file that exists
    // but cannot be read leaves this object unchanged and fails with "Unable to read <file>".
    IniStatus loadFile(const std::string& path);
    // Writes the text to a temporary file beside the target, flushes it and renames it over the target,
    // so that a failed save leaves the old file as it was. Fails with "Unable to write to <file>".
    IniStatus saveFile(const std::string& path) const;
    // The messages of the two failures, naming the file.
    static std::string ReadErrorText(const std::string& path);
    static std::string WriteErrorText(const std::string& path);

    // The whole text as it would be saved.
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // The value read by ParseInteger; the default when the key is missing or its value is no integer.
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // Integer value not 0; the default when the key is missing or its value is no integer.
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    // Names in the order of first appearance, each once, spelt as first written.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Replaces the value of the key's first line, else adds "key=value" at the end of the section's
    // first block, else appends the section. Carriage returns, line feeds and zero bytes in the value
    // become blanks (they would break the line). False, with nothing changed, for a section or key name
    // that the reader could not find again: empty, with blanks at either end, a line break or zero byte,
    // ']' in a section name, '=' in a key or a key starting with ';', '#' or '['.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int64_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);

private:
    struct Line {
        std::string content;
        std::string eol;  // "\r\n", "\n", "\r", or empty for a last line without one
        // What the line is, worked out once when it is read or changed (see IniFile.cpp).
        int kind = 0;
        std::size_t nameBegin = 0;
        std::size_t nameEnd = 0;
        std::size_t valueBegin = 0;
    };
    struct Index;

    void parse(std::string_view text);
    const Index& index() const;
    std::string lineBreak() const;
    void insertLine(std::size_t at, std::string content);
    static Line makeLine(std::string content, std::string eol);

    std::string bom_;  // a UTF-8 byte order mark at the start, kept as it was
    std::vector<Line> lines_;
    mutable std::shared_ptr<const Index> index_;  // built on first read after a change
};

}  // namespace rq
