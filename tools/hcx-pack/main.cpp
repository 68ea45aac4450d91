// hcx-pack: Intel HEX file to encrypted .hcx file (inner key's layer first, then the outer key's), and back.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "firmware-crypto/HcxFile.h"
#include "firmware-crypto/HcxKeys.h"

namespace {

// A wrong command line exits with 2; a failed read, conversion or write exits with 1, so a calling
// script can tell them apart.
constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

void PrintUsage()
{
    std::cerr << "usage: hcx-pack <input.hex> <output.hcx>\n"
                 "       hcx-pack --decode <input.hcx> <output.hex>\n"
                 "Encrypts an Intel HEX file with the built-in firmware keys, or with --decode deciphers an\n"
                 ".hcx file back to its HEX text for checking.\n";
}

// Binary mode keeps line ends and enciphered bytes unchanged on platforms that translate text. An
// empty file is no failure here: it yields an empty string.
bool ReadAll(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

bool WriteAll(const std::string& path, const std::string& text)
{
    // Opening already discards the old content, so a write that fails later can't bring it back.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer and sets the fail state if that goes wrong, so the test below
    // also catches a full disk that write() didn't notice.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// Converts wholly in memory and opens the output only after the conversion succeeded, so input
// that is refused leaves an existing output file untouched.
int main(int argc, char** argv)
{
    bool decode = false;
    int first = 1;
    // With the flag the paths are argv[2] and argv[3], otherwise argv[1] and argv[2]. A leading
    // dash is refused in the two-path form, so "--decode x.hcx" prints the usage instead of
    // encoding a file named "--decode".
    if (argc == 4 && (std::string_view(argv[1]) == "--decode" || std::string_view(argv[1]) == "-d")) {
        decode = true;
        first = 2;
    } else if (argc != 3 || std::string_view(argv[1]).starts_with("-")) {
        PrintUsage();
        return ExitUsage;
    }
    const std::string input = argv[first], output = argv[first + 1];

    std::string text;
    if (!ReadAll(input, text)) {
        std::cerr << "hcx-pack: cannot read " << input << "\n";
        return ExitFailure;
    }
    const rq::HcxKeys keys;
    std::string result;
    try {
        if (decode) {
            result = rq::DecodeHcxText(text, keys);
        } else {
            // The reader ends the deciphered text at its first NUL, so such a file would not load whole.
            if (text.find('\0') != std::string::npos) {
                std::cerr << "hcx-pack: " << input << " contains a NUL byte; it is no HEX text\n";
                return ExitFailure;
            }
            result = rq::EncodeHcxText(text, keys);
        }
    } catch (const std::exception& e) {
        std::cerr << "hcx-pack: " << input << ": " << e.what() << "\n";
        return ExitFailure;
    }
    if (!WriteAll(output, result)) {
        std::cerr << "hcx-pack: cannot write " << output << "\n";
        return ExitFailure;
    }
    return 0;
}
