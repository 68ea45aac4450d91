#include "main/FirmwareUpdate.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "main/FirmwareFile.h"

namespace rq {

namespace {

constexpr int LineStatus = 2;  // LCD_Zeile3

constexpr const char* HeadingText = "Flashprogramm - Update";
constexpr const char* HeadingRuleText = "\n\r============================";
constexpr const char* ProgramSizeLineText = "\n\rProgramsize: %d Bytes";
constexpr const char* ErasingText = "\n\rErasing flash...";
constexpr const char* ErasingStatus = "Erasing...";
constexpr const char* ProgrammingStatus = "Programming...";
constexpr const char* TransmittedText = "\rTransmitting data........";
constexpr const char* VerifyingStatus = "Verifying...";
constexpr const char* OkText = "OK";
constexpr const char* ErrorText = "ERROR";

}  // namespace

std::int64_t FirmwareFileTime(const std::string& path)
{
    std::error_code ec;
    // Going through u8string marks the bytes as UTF-8; on Windows a plain narrow string would be
    // read in the system's code page.
    const std::filesystem::path p(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
    const auto t = std::filesystem::last_write_time(p, ec);
    // Any failure gives -1, not just a missing file, and the error_code overload reports it
    // without throwing.
    if (ec)
        return -1;
    return static_cast<std::int64_t>(t.time_since_epoch().count());
}

bool RunFirmwareUpdate(BootloaderClient& client, const std::string& path, bool verify, const HcxKeys& keys,
                       const std::function<void()>& onSucceeded)
{
    ComPort& port = client.port();
    TerminalOut& terminal = client.terminal();
    FormatBuffer format;
    auto putWhileOpen = [&](const char* text, Rgb colour) {
        if (client.showsPortLines())
            terminal.put(text, colour);
    };

    terminal.clear();
    terminal.setColour(AlertColour);
    // Both heading lines stay in the alert colour.
    if (port.isOpen())
        terminal.write(HeadingText);
    if (port.isOpen())
        terminal.write(HeadingRuleText);

    bool succeeded = false;
    std::exception_ptr fileError;
    [&] {
        bool read = false;
        try {
            read = ReadFirmwareFile(path, client.firmware(), terminal, port.isOpen(), keys);
        } catch (const std::exception&) {
            fileError = std::current_exception();  // shown after the closing steps
        }
        if (!read)
            return;
        terminal.put(format.format(ProgramSizeLineText, static_cast<int>(client.firmware().ProgramSize)), InfoColour);

        client.FirmwareFileName = path;
        if (!client.ConnectBootloader(true))
            return;  // it has said why

        terminal.put(ErasingText, InfoColour);
        client.setStatusLine(LineStatus, ErasingStatus);
        if (!client.EraseFlash()) {
            putWhileOpen(ErrorText, AlertColour);
            return;
        }
        putWhileOpen(OkText, OkColour);

        client.setStatusLine(LineStatus, ProgrammingStatus);
        if (!client.WriteFlashImage(client.firmware().ProgramSize)) {
            putWhileOpen(ErrorText, AlertColour);
            return;
        }
        terminal.put(TransmittedText, InfoColour);
        putWhileOpen(OkText, OkColour);

        if (verify && client.boot().DetectedController != ctStr91x) {
            client.setStatusLine(LineStatus, VerifyingStatus);
            if (!client.VerifyFlashImage(client.firmware().ProgramSize)) {
                putWhileOpen(ErrorText, AlertColour);
                return;
            }
            putWhileOpen(OkText, OkColour);
        }
        succeeded = true;
        if (onSucceeded)
            onSucceeded();
    }();

    // Closing, on every path once the file was taken up.
    terminal.put(BootResetText, InfoColour);
    client.EndBootloaderSession();
    if (port.baudCode() != client.boot().SavedBaudRate)
        client.ReopenPort(client.boot().SavedBaudRate);

    if (fileError)
        std::rethrow_exception(fileError);
    return succeeded;
}

}  // namespace rq
